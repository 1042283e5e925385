// The recorder and player on loopback: timing, time-factor rewriting, filtering and damaged recordings.
#include "dis/logger/DISLogger.h"
#include "PeerTools.h"
#include "dis/testsupport/UdpPeer.h"
#include "logging/testing/LogCapture.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Stop_Freeze_PDU.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace
{
using namespace KDIS;
using namespace KDIS::DATA_TYPE;
using quorvis::dis::DISLogger;
using testsupport::Datagram;
using testsupport::UdpPeer;
using namespace std::chrono_literals;

// Each entry must leave no earlier than its time stamp (divided by the factor) after the playback started,
// and should leave soon after. Arrival is the kernel's receive time; lateness comes from the player
// thread being scheduled late, which sanitizers and a loaded machine stretch to tens of ms. The player
// counts whole-millisecond ticks, each reading within 1 ms of the truth, so an elapsed time can read up
// to 2 ms long: that much earliness is the clock's grain, not a fault.
constexpr double EARLY_MS = 2.5;
constexpr double LATE_MS = 60.0;

KUINT64 floatHigh(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return KUINT64(bits) << 32;
}

float highFloat(KUINT64 v)
{
    const auto bits = std::uint32_t(v >> 32);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

PDU::Entity_State_PDU entity(KUINT16 site, KUINT16 app)
{
    PDU::Entity_State_PDU pdu;
    pdu.SetEntityIdentifier(EntityIdentifier(site, app, 42));
    pdu.SetEntityLinearVelocity(Vector(1, 2, 3));
    std::array<KUINT8, 15> other{};
    other[0] = 0x5A;
    DeadReckoningParameter dr(4, Vector(0.5f, 1, 2), Vector(0.25f, 0, 1));
    dr.SetOtherParameters(other);
    pdu.SetDeadReckoningParameter(dr);
    pdu.AddArticulationParameter(ArticulationParameters(0, 0, 0, 4096 + 12, floatHigh(1.5f)));  // rate
    pdu.AddArticulationParameter(ArticulationParameters(0, 0, 0, 4096 + 11, floatHigh(0.75f))); // position
    pdu.AddArticulationParameter(ArticulationParameters(1, 0, 1, 2, 0x0102000303040506ull)); // attached part
    return pdu;
}

PDU::Stop_Freeze_PDU stop(KUINT32 requestID)
{
    PDU::Stop_Freeze_PDU pdu;
    pdu.SetRequestID(requestID);
    return pdu;
}

class DISLoggerTest : public ::testing::Test
{
protected:
    std::string file(const std::string& name)
    {
        const auto dir = std::filesystem::current_path() / ("dislogger_test." + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return (dir / name).string();
    }

    // A recording of the given PDUs at the given time stamps.
    std::string recording(const std::string& name,
                          const std::vector<std::pair<KUINT32, KDataStream>>& entries)
    {
        const std::string path = file(name);
        UTILS::DIS_Logger_Record recorder(path, false);
        for (const auto& e : entries)
            recorder.Record(e.first, e.second);
        recorder.Save();
        return path;
    }

    std::string threeEntries()
    {
        return recording("three.log",
                         {{0, entity(1, 2).Encode()}, {50, stop(1).Encode()}, {120, stop(2).Encode()}});
    }

    void waitForEnd(DISLogger& logger)
    {
        for (int i = 0; i < 500 && logger.isPlayerPlaying(); ++i)
            std::this_thread::sleep_for(10ms);
    }

    // Arrivals against the schedule: entry i due `due[i]` ms after `start`.
    void expectSchedule(const std::vector<Datagram>& got, std::chrono::system_clock::time_point start,
                        const std::vector<double>& due)
    {
        ASSERT_EQ(got.size(), due.size());
        for (std::size_t i = 0; i < due.size(); ++i)
        {
            const double at = testsupport::msBetween(start, got[i].arrival);
            EXPECT_GE(at, due[i] - EARLY_MS) << "entry " << i;
            EXPECT_LE(at, due[i] + LATE_MS) << "entry " << i;
        }
    }

    UdpPeer receiver;
};

TEST_F(DISLoggerTest, FactorOnePlaysBytesUnchangedInOrderWithTheirSpacing)
{
    DISLogger logger;
    logger.setSubnet("127.0.0.1", receiver.port());
    const std::string log = threeEntries();
    const auto start = std::chrono::system_clock::now();
    logger.startPlayback(log);
    EXPECT_TRUE(logger.isPlaying());
    const auto got = receiver.receiveAll(3, 2000);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, entity(1, 2).Encode().GetBuffer());
    EXPECT_EQ(got[1].bytes, stop(1).Encode().GetBuffer());
    EXPECT_EQ(got[2].bytes, stop(2).Encode().GetBuffer());
    expectSchedule(got, start, {0, 50, 120});
    waitForEnd(logger);
    // The log ended: the thread is done and a later stop does nothing.
    EXPECT_FALSE(logger.isPlayerPlaying());
    EXPECT_FALSE(logger.isPlaying());
    logger.stopPlayback();
    EXPECT_EQ(logger.getTimeSinceStart(), 0u);
}

TEST_F(DISLoggerTest, TimeFactorScalesSpacingAndEntityStateRates)
{
    struct Case
    {
        float factor;
        std::vector<double> due;
    };
    for (const Case& c : {Case{2.0f, {0, 25, 60}}, Case{0.5f, {0, 100, 240}}})
    {
        SCOPED_TRACE(c.factor);
        DISLogger logger;
        logger.setSubnet("127.0.0.1", receiver.port());
        logger.setTimeFactor(c.factor);
        const std::string log = threeEntries();
        const auto start = std::chrono::system_clock::now();
        logger.startPlayback(log);
        const auto got = receiver.receiveAll(3, 2000);
        expectSchedule(got, start, c.due);
        ASSERT_FALSE(got.empty());

        auto decoded = UTILS::PDU_Factory().Decode(reinterpret_cast<const KOCTET*>(got[0].bytes.data()),
                                                   got[0].bytes.size());
        auto* es = dynamic_cast<PDU::Entity_State_PDU*>(decoded.get());
        ASSERT_NE(es, nullptr);
        const float f = c.factor;
        EXPECT_EQ(es->GetEntityLinearVelocity(), Vector(1 * f, 2 * f, 3 * f));
        const auto& dr = es->GetDeadReckoningParameter();
        EXPECT_EQ(dr.GetDeadReckoningAlgorithm(), 4);
        EXPECT_EQ(dr.GetLinearAcceleration(), Vector(0.5f * f, 1 * f, 2 * f));
        EXPECT_EQ(dr.GetAngularVelocity(), Vector(0.25f * f, 0, 1 * f));
        EXPECT_EQ(dr.GetOtherParameters()[0], 0x5A);
        const auto& p = es->GetArticulationParameters();
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(highFloat(p[0].GetValue()), 1.5f * f);
        EXPECT_EQ(p[0].GetValue() & 0xFFFFFFFFu, 0u);
        EXPECT_EQ(p[1].GetValue(), floatHigh(0.75f));
        EXPECT_EQ(p[2].GetValue(), 0x0102000303040506ull);
        // Other types go out as logged.
        EXPECT_EQ(got[1].bytes, stop(1).Encode().GetBuffer());
        waitForEnd(logger);
    }
}

// Site and application numbers above 65535 go on the wire as their low 16 bits, and are filtered so.
TEST_F(DISLoggerTest, OwnshipFilterDropsOnlyOurOwnEntityState)
{
    const struct
    {
        int site, application;
    } stations[] = {{1, 2}, {65536 + 1, 65536 + 2}};
    for (const auto& station : stations)
        for (bool filter : {true, false})
        {
            SCOPED_TRACE(station.site);
            SCOPED_TRACE(filter);
            DISLogger logger;
            logger.setSubnet("127.0.0.1", receiver.port());
            logger.setSideID(station.site);
            logger.setApplicationID(station.application);
            logger.setFilterRemoteOwnship(filter);
            EXPECT_EQ(logger.isFilterRemoteOwnship(), filter);
            logger.startPlayback(
                recording("ownship.log",
                          {{0, entity(1, 2).Encode()}, {0, entity(1, 3).Encode()}, {0, stop(7).Encode()}}));
            waitForEnd(logger);
            const auto got = receiver.receiveAll(3, 300);
            ASSERT_EQ(got.size(), filter ? 2u : 3u);
            EXPECT_EQ(got.back().bytes, stop(7).Encode().GetBuffer());
            EXPECT_EQ(got[filter ? 0 : 1].bytes, entity(1, 3).Encode().GetBuffer());
        }
}

TEST_F(DISLoggerTest, PauseDelaysLaterEntries)
{
    DISLogger logger;
    logger.setSubnet("127.0.0.1", receiver.port());
    const std::string log = recording("pause.log", {{0, stop(1).Encode()}, {100, stop(2).Encode()}});
    const auto start = std::chrono::system_clock::now();
    logger.startPlayback(log);
    Datagram first, second;
    ASSERT_TRUE(receiver.receive(first, 1000));
    logger.pause();
    EXPECT_TRUE(logger.isPaused());
    std::this_thread::sleep_for(300ms);
    logger.unpause();
    ASSERT_TRUE(receiver.receive(second, 2000));
    // Due at 100 ms of playback time; 300 ms or more of it passed paused.
    const double at = testsupport::msBetween(start, second.arrival);
    EXPECT_GE(at, 400 - EARLY_MS);
    EXPECT_LE(at, 400 + 2 * LATE_MS);
    waitForEnd(logger);
}

// Lets a test add pause time without the paused flag: the playback clock then reads elapsed time that
// goes backwards, as a step landing inside an unpause would.
struct PauseClockLogger : DISLogger
{
    using DISLogger::updatePauseTime;
};

// Elapsed time that goes backwards counts as no time passed, and pausing and unpausing in a tight loop
// while playing never counts a pause as playing time: the entries that are not yet due stay where they
// are (a clock gone backwards in unsigned arithmetic sends every remaining entry at once).
TEST_F(DISLoggerTest, PausesLandingBetweenStepsSendNoBurst)
{
    PauseClockLogger logger;
    logger.setSubnet("127.0.0.1", receiver.port());
    std::vector<std::pair<KUINT32, KDataStream>> entries;
    for (KUINT32 i = 0; i < 10; ++i)
        entries.emplace_back(i * 5000, stop(i).Encode());
    logger.startPlayback(recording("toggle.log", entries));
    Datagram first;
    ASSERT_TRUE(receiver.receive(first, 1000));

    logger.updatePauseTime(true);
    std::this_thread::sleep_for(50ms);
    logger.updatePauseTime(false);
    EXPECT_TRUE(receiver.receiveAll(1, 200).empty()) << "the clock ran backwards";

    const auto until = std::chrono::steady_clock::now() + 1000ms;
    while (std::chrono::steady_clock::now() < until)
    {
        logger.pause();
        std::this_thread::sleep_for(1ms);
        logger.unpause();
    }
    EXPECT_TRUE(receiver.receiveAll(1, 200).empty()) << "an entry due seconds later went out";
    EXPECT_LT(logger.getTimeSinceStart(), 3000u);
    logger.stopPlayback();
}

// A logger left paused starts its next playback paused; once unpaused, that playback keeps its schedule
// from the unpause on, whether the pause began before any playback or during an earlier one.
TEST_F(DISLoggerTest, PlaybackStartedWhilePausedKeepsItsScheduleAfterUnpause)
{
    for (bool pausedDuringEarlierPlayback : {false, true})
    {
        SCOPED_TRACE(pausedDuringEarlierPlayback ? "paused during an earlier playback" : "paused before");
        DISLogger logger;
        logger.setSubnet("127.0.0.1", receiver.port());
        if (pausedDuringEarlierPlayback)
        {
            logger.startPlayback(recording("long.log", {{0, stop(1).Encode()}, {5000, stop(2).Encode()}}));
            Datagram first;
            ASSERT_TRUE(receiver.receive(first, 1000));
            logger.pause();
            logger.stopPlayback();
        }
        else
            logger.pause();
        std::this_thread::sleep_for(50ms);
        logger.startPlayback(recording("paused.log", {{0, stop(3).Encode()}, {100, stop(4).Encode()}}));
        EXPECT_TRUE(receiver.receiveAll(1, 150).empty()) << "sent while paused";
        const auto unpaused = std::chrono::system_clock::now();
        logger.unpause();
        // A second unpause has no pause to end and leaves the clock alone.
        logger.unpause();
        const auto got = receiver.receiveAll(2, 2000);
        expectSchedule(got, unpaused, {0, 100});
        waitForEnd(logger);
    }
}

TEST_F(DISLoggerTest, RecordingKeepsReceivedBytesAndTheirTimes)
{
    const std::string path = file("recorded.log");
    {
        DISLogger logger;
        logger.startRecording(path);
        EXPECT_TRUE(logger.isRecording());
        KDataStream a = stop(1).Encode(), b = stop(2).Encode();
        auto header = stop(1);
        logger.updateRecord(a, &header);
        std::this_thread::sleep_for(60ms);
        logger.updateRecord(b, &header);
        EXPECT_GE(logger.getRecordTime(), 55u);
        // A second start keeps the open recording.
        logger.startRecording(file("other.log"));
        logger.stopRecording();
        EXPECT_FALSE(logger.isRecording());
        EXPECT_EQ(logger.getRecordTime(), 0u);
    }
    UTILS::DIS_Logger_Playback player(path, 0);
    KUINT64 t0, t1;
    KDataStream s0, s1;
    player.GetNextPDU(t0, s0);
    player.GetNextPDU(t1, s1);
    EXPECT_TRUE(player.EndOfLogReached());
    EXPECT_EQ(s1.GetBuffer(), stop(2).Encode().GetBuffer());
    EXPECT_GE(t1 - t0, 55u);
    EXPECT_LE(t1 - t0, 60u + unsigned(LATE_MS));
}

// The host renews the record start while the receive thread records (a thread checker sees any unsafe
// access); every recorded entry keeps its bytes.
TEST_F(DISLoggerTest, RestartingARecordingWhileTheReceiveThreadRecordsIsSafe)
{
    const std::string path = file("restarted.log");
    DISLogger logger;
    logger.startRecording(path);
    std::atomic<bool> done{false};
    std::atomic<int> recorded{0};
    std::thread receiveThread(
        [&]
        {
            KDataStream s = stop(5).Encode();
            while (!done)
            {
                logger.updateRecord(s, nullptr);
                ++recorded;
            }
        });
    for (int i = 0; i < 200 || recorded < 100; ++i)
        logger.startRecording(path);
    done = true;
    receiveThread.join();
    EXPECT_LT(logger.getRecordTime(), 60000u);
    logger.stopRecording();
    UTILS::DIS_Logger_Playback player(path, 0);
    ASSERT_FALSE(player.EndOfLogReached());
    KUINT64 t;
    KDataStream back;
    player.GetNextPDU(t, back);
    EXPECT_EQ(back.GetBuffer(), stop(5).Encode().GetBuffer());
}

TEST_F(DISLoggerTest, StartingPlaybackSavesTheOpenRecording)
{
    const std::string path = file("interrupted.log");
    DISLogger logger;
    logger.setSubnet("127.0.0.1", receiver.port());
    logger.startRecording(path);
    KDataStream s = stop(9).Encode();
    logger.updateRecord(s, nullptr);
    logger.startPlayback(threeEntries());
    EXPECT_FALSE(logger.isRecording());
    EXPECT_TRUE(logger.isPlaying());
    UTILS::DIS_Logger_Playback player(path, 0);
    KUINT64 t;
    KDataStream back;
    ASSERT_FALSE(player.EndOfLogReached());
    player.GetNextPDU(t, back);
    EXPECT_EQ(back.GetBuffer(), s.GetBuffer());
    // And starting a recording stops the playback.
    logger.startRecording(file("after.log"));
    EXPECT_FALSE(logger.isPlaying());
    EXPECT_FALSE(logger.isPlayerPlaying());
    EXPECT_TRUE(logger.isRecording());
}

// Loopback broadcast needs SO_BROADCAST on the sending socket; the receiver listens on every address.
TEST_F(DISLoggerTest, PlaysBackToABroadcastAddress)
{
    UdpPeer broadcastReceiver(true);
    DISLogger logger;
    logger.setSubnet("127.255.255.255", broadcastReceiver.port());
    logger.startPlayback(recording("broadcast.log", {{0, stop(3).Encode()}}));
    Datagram d;
    ASSERT_TRUE(broadcastReceiver.receive(d, 1000));
    EXPECT_EQ(d.bytes, stop(3).Encode().GetBuffer());
    waitForEnd(logger);
}

// What tshark captured on the loopback interface (wall-clock time stamps, Ethernet frames) plays from its
// first datagram on, with the spacing it was captured with.
TEST_F(DISLoggerTest, PlaysACaptureOfLoopbackTrafficThatTsharkWrote)
{
    const std::string capture = file("loopback.pcap");
    UdpPeer sink, sender;
    {
        peer::LoopbackCapture tshark(sink.port(), 3, capture);
        ASSERT_TRUE(tshark.started()) << tshark.messages();
        sender.sendTo(sink.port(), stop(1).Encode().GetBuffer());
        std::this_thread::sleep_for(100ms);
        sender.sendTo(sink.port(), entity(1, 2).Encode().GetBuffer());
        std::this_thread::sleep_for(200ms);
        sender.sendTo(sink.port(), stop(3).Encode().GetBuffer());
        ASSERT_TRUE(tshark.finish(10000)) << tshark.messages();
    }
    DISLogger logger;
    logger.setSubnet("127.0.0.1", receiver.port());
    const auto start = std::chrono::system_clock::now();
    logger.startPlayback(capture);
    ASSERT_TRUE(logger.isPlaying());
    const auto got = receiver.receiveAll(3, 2000);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].bytes, stop(1).Encode().GetBuffer());
    EXPECT_EQ(got[1].bytes, entity(1, 2).Encode().GetBuffer());
    EXPECT_EQ(got[2].bytes, stop(3).Encode().GetBuffer());
    // The capture's spacing is the sender's sleeps plus its scheduling delays.
    const double first = testsupport::msBetween(start, got[0].arrival);
    EXPECT_LE(first, LATE_MS);
    EXPECT_NEAR(testsupport::msBetween(got[0].arrival, got[1].arrival), 100.0, LATE_MS);
    EXPECT_NEAR(testsupport::msBetween(got[1].arrival, got[2].arrival), 200.0, LATE_MS);
    waitForEnd(logger);
}

TEST_F(DISLoggerTest, DamagedRecordingsStopAtTheLastWholeRecordWithAMessage)
{
    quorvis::logging::testing::LogCapture log({"dis.logger"}, quorvis::logging::LEVEL_WARN);
    const std::string whole = threeEntries();
    const auto size = std::filesystem::file_size(whole);
    std::vector<char> bytes(size);
    std::ifstream(whole, std::ios::binary).read(bytes.data(), std::streamsize(size));

    const std::string cut = file("cut.log");
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(size - 10));
    DISLogger logger;
    logger.setSubnet("127.0.0.1", receiver.port());
    logger.startPlayback(cut);
    EXPECT_EQ(receiver.receiveAll(3, 500).size(), 2u);
    waitForEnd(logger);
    EXPECT_FALSE(logger.isPlaying());
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_WARN, "last whole record"));

    const std::string empty = file("empty.log");
    std::ofstream(empty, std::ios::trunc).close();
    logger.startPlayback(empty);
    EXPECT_FALSE(logger.isPlaying());
    EXPECT_FALSE(logger.isPlayerPlaying());
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_ERROR, "Cannot play back"));

    // An entry that is no PDU is skipped, the ones around it go out.
    KDataStream junk;
    junk.WritePadding(20);
    logger.startPlayback(recording("junk.log", {{0, stop(1).Encode()}, {0, junk}, {0, stop(2).Encode()}}));
    EXPECT_EQ(receiver.receiveAll(3, 500).size(), 2u);
    waitForEnd(logger);
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_WARN, "no PDU"));
}

} // namespace
