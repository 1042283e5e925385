// Recording files: what is recorded plays back in order with its time stamps; damage ends the log at the
// last whole record.
#include "SamplePdus.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/DIS_Logger_Record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
using namespace KDIS;
using namespace KDIS::UTILS;

class Recording : public ::testing::Test
{
protected:
    std::string path(const std::string& name)
    {
        const auto dir = std::filesystem::current_path() / "recording_test";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    std::vector<std::pair<KUINT32, std::vector<KUINT8>>> playAll(const std::string& file, KUINT16 port = 0,
                                                                 std::string* damage = nullptr)
    {
        DIS_Logger_Playback player(file, port);
        std::vector<std::pair<KUINT32, std::vector<KUINT8>>> out;
        while (!player.EndOfLogReached())
        {
            KUINT32 t;
            KDataStream s;
            player.GetNextPDU(t, s);
            out.emplace_back(t, s.GetBuffer());
        }
        if (damage)
            *damage = player.GetDamage();
        return out;
    }

    void writeThreeRecords(const std::string& file, bool writeThrough)
    {
        DIS_Logger_Record recorder(file, writeThrough);
        recorder.Record(0, samples::entityState().Encode());
        recorder.Record(50, samples::detonation().Encode());
        recorder.Record(120000, samples::heightPage().Encode());
        recorder.Save();
    }
};

TEST_F(Recording, PlaysBackBytesAndTimeStampsInOrder)
{
    for (bool writeThrough : {true, false})
    {
        SCOPED_TRACE(writeThrough ? "write-through" : "buffered");
        const std::string file = path(writeThrough ? "through.log" : "buffered.log");
        writeThreeRecords(file, writeThrough);
        const auto entries = playAll(file);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].first, 0u);
        EXPECT_EQ(entries[1].first, 50u);
        EXPECT_EQ(entries[2].first, 120000u);
        EXPECT_EQ(entries[0].second, samples::entityState().Encode().GetBuffer());
        EXPECT_EQ(entries[2].second, samples::heightPage().Encode().GetBuffer());
    }
}

TEST_F(Recording, WriteThroughKeepsRecordsOfAnUnsavedRecorder)
{
    const std::string file = path("unsaved.log");
    {
        DIS_Logger_Record recorder(file, true);
        recorder.Record(7, samples::stopFreeze().Encode());
    }
    EXPECT_EQ(playAll(file).size(), 1u);
}

TEST_F(Recording, PortFilterPlaysOnlyThatPort)
{
    const std::string file = path("ports.log");
    {
        DIS_Logger_Record recorder(file, false, 3001);
        recorder.Record(1, samples::stopFreeze().Encode());
        recorder.Save();
    }
    EXPECT_EQ(playAll(file, 3001).size(), 1u);
    EXPECT_EQ(playAll(file, 3000).size(), 0u);
}

TEST_F(Recording, DamageEndsTheLogAtTheLastWholeRecord)
{
    const std::string good = path("good.log");
    writeThreeRecords(good, false);
    const auto size = std::filesystem::file_size(good);
    const std::size_t lastRecord = 16 + 28 + samples::heightPage().Encode().GetBufferSize();

    struct Case
    {
        const char* name;
        std::size_t keep;
        bool corruptLastLength;
        std::size_t whole;
    };
    const Case cases[] = {
        {"cut inside the last record's data", size - 100, false, 2},
        {"cut inside the last record's header", size - lastRecord + 10, false, 2},
        {"last record's length runs past the file", size, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::ifstream in(good, std::ios::binary);
        std::vector<char> bytes(c.keep);
        in.read(bytes.data(), std::streamsize(c.keep));
        if (c.corruptLastLength)
        {
            const std::size_t at = size - lastRecord + 8;
            const KUINT32 huge = 60000;
            std::memcpy(&bytes[at], &huge, 4);
        }
        const std::string file = path("damaged.log");
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        std::string damage;
        EXPECT_EQ(playAll(file, 0, &damage).size(), c.whole);
        EXPECT_FALSE(damage.empty());
    }
    std::string damage;
    EXPECT_EQ(playAll(good, 0, &damage).size(), 3u);
    EXPECT_TRUE(damage.empty());
}

TEST_F(Recording, UnreadableFilesAreRefusedAtOpening)
{
    const std::string empty = path("empty.log");
    std::ofstream(empty, std::ios::trunc).close();
    EXPECT_THROW(DIS_Logger_Playback(empty, 0), KException);
    const std::string text = path("text.log");
    std::ofstream(text, std::ios::trunc) << "this is no recording at all, not even close";
    EXPECT_THROW(DIS_Logger_Playback(text, 0), KException);
    EXPECT_THROW(DIS_Logger_Playback(path("missing/none.log"), 0), KException);
    EXPECT_THROW(DIS_Logger_Record(path("missing/none.log"), true), KException);
}

TEST_F(Recording, RefusesARecordLargerThanADatagram)
{
    DIS_Logger_Record recorder(path("big.log"), false);
    KDataStream big;
    big.WritePadding(70000);
    EXPECT_THROW(recorder.Record(0, big), KException);
}

} // namespace
