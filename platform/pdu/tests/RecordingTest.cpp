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

// Gives the tests a directory of their own under the working directory and the two halves of a
// round trip: writing a known recording and reading a file back whole.
class Recording : public ::testing::Test
{
protected:
    // Creates recording_test but no directory named inside `name`. The refusal test relies on
    // this: for "missing/none.log" the parent directory does not exist.
    std::string path(const std::string& name)
    {
        const auto dir = std::filesystem::current_path() / "recording_test";
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    // Port 0 plays the records of every port. A file refused by the player's constructor throws
    // out of here, so a returned list means that the file was opened.
    std::vector<std::pair<KUINT64, std::vector<KUINT8>>> playAll(const std::string& file, KUINT16 port = 0,
                                                                 std::string* damage = nullptr)
    {
        DIS_Logger_Playback player(file, port);
        std::vector<std::pair<KUINT64, std::vector<KUINT8>>> out;
        while (!player.EndOfLogReached())
        {
            KUINT64 t;
            // A new stream for each record, so that no bytes of an earlier one can end up in this
            // entry.
            KDataStream s;
            player.GetNextPDU(t, s);
            out.emplace_back(t, s.GetBuffer());
        }
        // Asked for after the loop, since damage in the middle of a file is met only when playing
        // reaches it.
        if (damage)
            *damage = player.GetDamage();
        return out;
    }

    // The height page has to stay the last record: the damage test works out where that record
    // begins from the size of its PDU.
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
        // The samples have fixed contents, so encoding one again gives the bytes that were
        // recorded.
        EXPECT_EQ(entries[0].second, samples::entityState().Encode().GetBuffer());
        EXPECT_EQ(entries[2].second, samples::heightPage().Encode().GetBuffer());
    }
}

TEST_F(Recording, WriteThroughKeepsRecordsOfAnUnsavedRecorder)
{
    const std::string file = path("unsaved.log");
    {
        // The scope ends the recorder without a call to Save; in write-through mode the record
        // must be in the file all the same.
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
    // The one record was made for port 3001. A filter that matches nothing gives an empty list,
    // not an exception.
    EXPECT_EQ(playAll(file, 3001).size(), 1u);
    EXPECT_EQ(playAll(file, 3000).size(), 0u);
}

TEST_F(Recording, DamageEndsTheLogAtTheLastWholeRecord)
{
    const std::string good = path("good.log");
    writeThreeRecords(good, false);
    const auto size = std::filesystem::file_size(good);
    // The bytes around the PDU add up as in Capture below: four 32-bit fields (16) from record,
    // then the 20 and 8 header bytes from datagram.
    const std::size_t lastRecord = 16 + 28 + samples::heightPage().Encode().GetBufferSize();

    struct Case
    {
        const char* name;
        // Bytes kept from the start of the good file.
        std::size_t keep;
        bool corruptLastLength;
        // Records expected to play before the damage.
        std::size_t whole;
    };
    // The default height page carries 289 heights of two bytes, so taking 100 bytes off the end
    // stays within its data. The second case leaves 10 of the last record's 16 header bytes. Both
    // earlier records are whole in all three cases.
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
            // The captured length is the third 32-bit field of a record, after seconds and
            // fraction, hence offset 8. The value 60000 points far past the end of this small
            // file.
            const std::size_t at = size - lastRecord + 8;
            const KUINT32 huge = 60000;
            std::memcpy(&bytes[at], &huge, 4);
        }
        const std::string file = path("damaged.log");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is played.
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        std::string damage;
        EXPECT_EQ(playAll(file, 0, &damage).size(), c.whole);
        EXPECT_FALSE(damage.empty());
    }
    // The undamaged file is the counter-check: all three records play and the message stays empty,
    // so a message does tell damage from a normal end.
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
    // An IPv4 UDP datagram carries at most 65535 - 20 - 8 = 65507 bytes, so 70000 cannot fit.
    // Record itself must refuse it, before any Save.
    big.WritePadding(70000);
    EXPECT_THROW(recorder.Record(0, big), KException);
}

// A capture as capture tools write it: a classic pcap header of the given magic (written in this
// machine's byte order) and link type, then records of wall-clock time, link header and IPv4/UDP packet.
class Capture
{
public:
    // Writes the 24-byte file header. The magic tells a reader both the byte order and the unit of
    // the fraction field, so callers must pass fractions that suit it.
    Capture(KUINT32 magic, KUINT32 linkType) : linkType(linkType)
    {
        put32(magic);
        put16(2);
        put16(4);
        put32(0);
        put32(0);
        put32(65535);
        put32(linkType);
    }

    // One UDP datagram to `port`; `flags` are the IPv4 flags and fragment offset; `pad` bytes follow the
    // packet (as Ethernet pads short frames); `cut` bytes are left out of the captured data.
    void datagram(KUINT32 seconds, KUINT32 fraction, const std::vector<KUINT8>& payload, KUINT16 port = 3000,
                  KUINT16 flags = 0x4000, std::size_t pad = 0, std::size_t cut = 0)
    {
        std::vector<KUINT8> frame = linkHeader(0x0800);
        // The length covers the two headers and the payload but not `pad`. A 40-byte payload with
        // 18 bytes of padding still says 68, which is how a reader can tell the padding apart.
        // Payloads above 65507 bytes would wrap this 16-bit value.
        const KUINT16 total = KUINT16(20 + 8 + payload.size());
        // 0x45 means IPv4 with a header of five 32-bit words, the 20 bytes counted above; 17 is
        // the protocol number of UDP. The checksum stays zero, and both addresses are 127.0.0.1.
        frame.insert(frame.end(), {0x45,
                                   0,
                                   KUINT8(total >> 8),
                                   KUINT8(total),
                                   0,
                                   0,
                                   KUINT8(flags >> 8),
                                   KUINT8(flags),
                                   64,
                                   17,
                                   0,
                                   0,
                                   127,
                                   0,
                                   0,
                                   1,
                                   127,
                                   0,
                                   0,
                                   1});
        const KUINT16 udp = KUINT16(8 + payload.size());
        frame.insert(frame.end(),
                     {0x9c, 0x40, KUINT8(port >> 8), KUINT8(port), KUINT8(udp >> 8), KUINT8(udp), 0, 0});
        frame.insert(frame.end(), payload.begin(), payload.end());
        frame.insert(frame.end(), pad, 0);
        record(seconds, fraction, frame, cut);
    }

    // A frame of another network protocol.
    void otherProtocol(KUINT32 seconds, KUINT32 fraction)
    {
        std::vector<KUINT8> frame = linkHeader(0x86DD);
        // 0x86DD is the EtherType of IPv6. Link types without a header have no EtherType to show
        // it, so there the leading 6 of 0x60, where IPv4 has a 4, marks the packet as another
        // protocol.
        frame.insert(frame.end(), 48, 0x60);
        record(seconds, fraction, frame, 0);
    }

    // Returns the name it was given, so that a call can stand as the argument of playAll.
    std::string write(const std::string& file) const
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }

private:
    std::vector<KUINT8> linkHeader(KUINT16 etherType) const
    {
        const KUINT8 high = KUINT8(etherType >> 8), low = KUINT8(etherType);
        // The protocol sits at a different place in each header: at offset 12 of 14 bytes for type
        // 1, at 14 of 16 for 113, and at 0 of 20 for 276. Other types get no header, and the IP
        // packet comes first.
        switch (linkType)
        {
        case 1:
        {
            std::vector<KUINT8> h(12, 0);
            h.insert(h.end(), {high, low});
            return h;
        }
        case 113:
        {
            std::vector<KUINT8> h(14, 0);
            h.insert(h.end(), {high, low});
            return h;
        }
        case 276:
        {
            std::vector<KUINT8> h{high, low};
            h.insert(h.end(), 18, 0);
            return h;
        }
        default:
            return {};
        }
    }
    void record(KUINT32 seconds, KUINT32 fraction, const std::vector<KUINT8>& frame, std::size_t cut)
    {
        put32(seconds);
        put32(fraction);
        // The captured length comes first, then the original one; they differ by `cut`, which is
        // how a reader sees a shortened packet. `cut` must not exceed the frame size, or the
        // subtraction wraps.
        put32(KUINT32(frame.size() - cut));
        put32(KUINT32(frame.size()));
        bytes.insert(bytes.end(), frame.begin(), frame.end() - std::ptrdiff_t(cut));
    }
    // Copies the value as it lies in memory, which suits the file and record headers. Packet
    // fields are in network order and are built byte by byte in datagram instead.
    void put32(KUINT32 v)
    {
        const auto* p = reinterpret_cast<const KUINT8*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void put16(KUINT16 v)
    {
        const auto* p = reinterpret_cast<const KUINT8*>(&v);
        bytes.insert(bytes.end(), p, p + 2);
    }

    KUINT32 linkType;
    std::vector<KUINT8> bytes;
};

// Captures with wall-clock time stamps play from their first record, in milliseconds after it, whatever
// their time resolution and link type; of their records only whole IPv4 UDP datagrams are played, each
// with exactly its payload.
TEST_F(Recording, CapturesOfCaptureToolsPlayFromTheirFirstRecord)
{
    const KUINT32 epoch = 1798390000; // seconds: a capture made in 2026
    const std::vector<KUINT8> small = samples::stopFreeze().Encode().GetBuffer();
    const std::vector<KUINT8> large = samples::entityState().Encode().GetBuffer();
    const struct
    {
        const char* name;
        // perMillisecond is how many units of the fraction field make one millisecond, so one set
        // of times serves both resolutions.
        KUINT32 magic, linkType, perMillisecond;
    } cases[] = {
        {"raw IPv4, microseconds", 0xA1B2C3D4, 101, 1000},
        {"IPv4, microseconds", 0xA1B2C3D4, 228, 1000},
        {"Ethernet, microseconds", 0xA1B2C3D4, 1, 1000},
        {"Ethernet, nanoseconds", 0xA1B23C4D, 1, 1000000},
        {"Linux cooked, microseconds", 0xA1B2C3D4, 113, 1000},
        {"Linux cooked v2, nanoseconds", 0xA1B23C4D, 276, 1000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Capture capture(c.magic, c.linkType);
        capture.datagram(epoch, 900 * c.perMillisecond, small, 3000, 0x4000, 18);
        // This frame and the next three must not play: another protocol, a fragment, a packet 10
        // bytes short, and a datagram to a port the filter leaves out.
        capture.otherProtocol(epoch + 1, 0);
        capture.datagram(epoch + 1, 0, large, 3000, 0x2000);                             // a first fragment
        capture.datagram(epoch + 1, 100 * c.perMillisecond, large, 3000, 0x4000, 0, 10); // cut short
        capture.datagram(epoch + 1, 150 * c.perMillisecond, large, 3001);
        capture.datagram(epoch + 3, 650 * c.perMillisecond, large);
        const auto entries = playAll(capture.write(path("capture.pcap")), 3000);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].first, 0u);
        EXPECT_EQ(entries[0].second, small) << "the link layer's padding is no part of the datagram";
        // From 0.900 s to 3.650 s is 2.750 s. The fraction is smaller in the later record, so the
        // player has to borrow from the seconds.
        EXPECT_EQ(entries[1].first, 2750u);
        EXPECT_EQ(entries[1].second, large);
        // Without the filter the datagram to port 3001 joins the two; the other three skipped
        // frames stay out.
        EXPECT_EQ(playAll(path("capture.pcap"), 0).size(), 3u) << "every port";
    }
}

// pcapng files and link types that are not played are refused when opened, with a message that says so.
TEST_F(Recording, CapturesItCannotReadAreRefusedWithTheReason)
{
    const struct
    {
        const char* name;
        // Just 24 bytes and no records, so the refusal has to come from the header alone.
        std::vector<KUINT8> header;
        const char* reason;
    } cases[] = {
        {"pcapng",
         {0x0A, 0x0D, 0x0D, 0x0A, 0x1C, 0,    0,    0,    0x4D, 0x3C, 0x2B, 0x1A,
          1,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "is a pcapng capture"},
        {"802.11",
         {0xD4, 0xC3, 0xB2, 0xA1, 2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 105, 0, 0, 0},
         "has link type 105"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string file = path("unreadable.pcap");
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.header.data()), std::streamsize(c.header.size()));
        // EXPECT_THROW would not show the message, so the exception is caught by hand; reaching
        // the line after the constructor is itself a failure.
        try
        {
            DIS_Logger_Playback player(file, 0);
            ADD_FAILURE() << "opened";
        }
        catch (const KException& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

} // namespace
