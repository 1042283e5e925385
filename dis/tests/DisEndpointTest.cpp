// The endpoint's receive loop, queues, plug-in registration, recording and thread on loopback.
#include "DisTestSupport.h"
#include "dis/DISThread.h"
#include "logging/testing/LogCapture.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/Generic_PDU.h"
#include "platform/pdu/Stop_Freeze_PDU.h"

#include <filesystem>
#include <thread>

namespace
{
using namespace std::chrono;
using quorvis::dis::DISInterface;
using quorvis::dis::DISThread;
using testsupport::UdpPeer;

// Sends real UDP datagrams over loopback to the endpoint and checks what its receive passes queue,
// record, drop or log. In the usual path a handler registers the PDU types it wants, the peer
// sends, run receives, and the test takes the queued PDUs. Entity States have a queue of their
// own, and other types share a second one. Registration has to come before the pass that receives,
// since types nobody asked for are not queued. Some tests fill the queues directly, and others let
// a DISThread do the receiving.
class FakeHandler : public quorvis::dis::plugin::PduHandlerPlugin
{
public:
    explicit FakeHandler(std::set<int> types) : types(std::move(types)) {}
    // Hands out a reference to the member, so it is valid only while the handler lives. In these
    // tests 1 is Entity State, 14 Stop/Freeze and 67 Entity State Update.
    const std::set<int>& getPduTypes() const override { return types; }

private:
    std::set<int> types;
};

std::vector<unsigned char> entityState(unsigned short entity)
{
    KDIS::PDU::Entity_State_PDU pdu;
    pdu.SetEntityIdentifier(KDIS::DATA_TYPE::EntityIdentifier(1, 2, entity));
    return pdu.Encode().GetBuffer();
}

// The header adds 12 bytes to the body, so 40 body bytes make a datagram of 52.
std::vector<unsigned char> entityStateUpdate(std::size_t bodyBytes)
{
    KDIS::PDU::Generic_PDU pdu(KDIS::DATA_TYPE::ENUMS::Entity_State_Update_PDU_Type, 1);
    pdu.SetBody(std::vector<KDIS::KUINT8>(bodyBytes, 0x5C));
    return pdu.Encode().GetBuffer();
}

// The request ID serves as a marker that tells otherwise equal PDUs apart after they are received.
std::vector<unsigned char> stopFreeze(unsigned int requestID)
{
    KDIS::PDU::Stop_Freeze_PDU pdu;
    pdu.SetRequestID(requestID);
    return pdu.Encode().GetBuffer();
}

double msSince(steady_clock::time_point start)
{
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

class DisEndpoint : public distest::EndpointTest
{
protected:
    // A fatal assertion here keeps the test body from running, so the tests can use the endpoint
    // and its logger without checking them again.
    void SetUp() override
    {
        recvPort = UdpPeer::freePort();
        dis = testsupport::configureLoopback(UdpPeer::freePort(), recvPort);
        ASSERT_TRUE(dis->isEnabled());
        ASSERT_NE(dis->getDISLogger(), nullptr);
    }

    // Sends and waits until the datagrams are surely in the socket's queue.
    void send(const std::vector<std::vector<unsigned char>>& datagrams)
    {
        for (const auto& d : datagrams)
            peer.sendTo(recvPort, d);
        // Without the pause, a pass that drains the socket could finish before the last datagram
        // arrived, and the counts would vary.
        std::this_thread::sleep_for(milliseconds(30));
    }

    int recvPort = 0;
    DISInterface* dis = nullptr;
    UdpPeer peer;
};

// Nothing is registered for the first batch, so the pass consumes and discards it. In the second
// batch the types 1 and 67 go to separate queues and Stop/Freeze, type 14, is discarded. Entity ID
// 2 proves that the state came from the second batch.
TEST_F(DisEndpoint, QueuesOnlyTheTypesHandlersAskedFor)
{
    send({entityState(1), entityStateUpdate(40), stopFreeze(1)});
    dis->run(true);
    EXPECT_TRUE(dis->takeQueuedPDUs().empty());
    EXPECT_TRUE(dis->takeQueuedEntityStatePDUs().empty());

    FakeHandler handler({1, 67});
    dis->registerPduHandler(&handler);
    send({entityState(2), entityStateUpdate(40), stopFreeze(2)});
    dis->run(true);
    auto states = dis->takeQueuedEntityStatePDUs();
    auto others = dis->takeQueuedPDUs();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]->GetEntityIdentifier().GetEntityID(), 2);
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0]->GetPDUType(), 67);

    // Unregistering keeps the types: they are still queued.
    dis->unregisterPduHandler(&handler);
    send({entityState(3)});
    dis->run(true);
    EXPECT_EQ(dis->takeQueuedEntityStatePDUs().size(), 1u);
}

// Taking empties the queue: after PDUs 1 and 2 are taken, the next take returns 3 alone.
TEST_F(DisEndpoint, TakingHandsOutWhatIsQueuedAndKillFreesWhatIsLeft)
{
    FakeHandler handler({1, 14});
    dis->registerPduHandler(&handler);
    send({stopFreeze(1), stopFreeze(2)});
    dis->run(true);
    auto first = dis->takeQueuedPDUs();
    ASSERT_EQ(first.size(), 2u);
    send({stopFreeze(3), entityState(4), entityState(5)});
    dis->run(true);
    auto second = dis->takeQueuedPDUs();
    ASSERT_EQ(second.size(), 1u);
    // The cast holds because type 14 is the only registered type that lands in this queue; Entity
    // States go to the other.
    EXPECT_EQ(static_cast<KDIS::PDU::Stop_Freeze_PDU&>(*second[0]).GetRequestID(), 3u);
    // The two Entity States stay queued; kill must free them (the leak check of the sanitizer build).
}

// Makes the inherited queues and the swap public, so that tests can set up exact queue contents
// without sockets or timing.
class SwapProbe : public DISInterface
{
public:
    using DISInterface::entityStateBackQueue;
    using DISInterface::entityStateFrontQueue;
    using DISInterface::pduBackQueue;
    using DISInterface::pduFrontQueue;
    using DISInterface::swapQueues;
};

// What a consumer left in the front queues goes out before what the back queues gathered since, each
// in its own order.
TEST(DisQueues, TakingHandsOutFrontLeftoversBeforeTheBackQueue)
{
    // IDs 1 and 2 go to the front and 3 and 4 to the back, so the order of the result shows which
    // queue was emptied first.
    SwapProbe probe;
    for (KDIS::KUINT32 id : {1u, 2u})
    {
        auto pdu = std::make_unique<KDIS::PDU::Stop_Freeze_PDU>();
        pdu->SetRequestID(id);
        probe.pduFrontQueue->push_back(std::move(pdu));
        auto state = std::make_unique<KDIS::PDU::Entity_State_PDU>();
        state->SetEntityIdentifier(KDIS::DATA_TYPE::EntityIdentifier(1, 1, KDIS::KUINT16(id)));
        probe.entityStateFrontQueue->push_back(std::move(state));
    }
    for (KDIS::KUINT32 id : {3u, 4u})
    {
        auto pdu = std::make_unique<KDIS::PDU::Stop_Freeze_PDU>();
        pdu->SetRequestID(id);
        probe.pduBackQueue->push_back(std::move(pdu));
        auto state = std::make_unique<KDIS::PDU::Entity_State_PDU>();
        state->SetEntityIdentifier(KDIS::DATA_TYPE::EntityIdentifier(1, 1, KDIS::KUINT16(id)));
        probe.entityStateBackQueue->push_back(std::move(state));
    }
    std::vector<KDIS::KUINT32> order;
    for (const auto& pdu : probe.takeQueuedPDUs())
        order.push_back(static_cast<KDIS::PDU::Stop_Freeze_PDU&>(*pdu).GetRequestID());
    EXPECT_EQ(order, (std::vector<KDIS::KUINT32>{1, 2, 3, 4}));
    order.clear();
    for (const auto& state : probe.takeQueuedEntityStatePDUs())
        order.push_back(state->GetEntityIdentifier().GetEntityID());
    EXPECT_EQ(order, (std::vector<KDIS::KUINT32>{1, 2, 3, 4}));
    // Taking must leave both halves empty, or a PDU could be handed out twice.
    for (const auto* queue : {probe.pduFrontQueue.get(), probe.pduBackQueue.get()})
        EXPECT_TRUE(queue->empty());
    EXPECT_TRUE(probe.entityStateFrontQueue->empty());
    EXPECT_TRUE(probe.entityStateBackQueue->empty());
}

// One call has to swap both pairs. The sizes differ, one PDU against two Entity States, and start
// on opposite sides, so a swap that missed a pair or mixed them up would show.
TEST(DisQueues, SwapExchangesBackAndFront)
{
    SwapProbe probe;
    probe.pduBackQueue->push_back(std::make_unique<KDIS::PDU::Generic_PDU>(67, 1));
    probe.entityStateFrontQueue->push_back(std::make_unique<KDIS::PDU::Entity_State_PDU>());
    probe.entityStateFrontQueue->push_back(std::make_unique<KDIS::PDU::Entity_State_PDU>());
    probe.swapQueues();
    EXPECT_EQ(probe.pduFrontQueue->size(), 1u);
    EXPECT_EQ(probe.pduBackQueue->size(), 0u);
    EXPECT_EQ(probe.entityStateBackQueue->size(), 2u);
    EXPECT_EQ(probe.entityStateFrontQueue->size(), 0u);
}

// With false, a pass waits for one datagram and gives up after about 100 ms; with true, it goes on
// until the waiting ones are taken. Two datagrams therefore need two passes with false, while
// three need a single pass with true.
TEST_F(DisEndpoint, OnePassWaitsAbout100msOrTakesOneDatagram)
{
    FakeHandler handler({14});
    dis->registerPduHandler(&handler);
    auto start = steady_clock::now();
    dis->run(false);
    const double idle = msSince(start);
    // The bounds are loose on purpose: the lower one shows that the pass really waited, and the
    // upper one leaves room for late scheduling.
    EXPECT_GE(idle, 80.0);
    EXPECT_LE(idle, 250.0);

    send({stopFreeze(1), stopFreeze(2)});
    dis->run(false);
    EXPECT_EQ(dis->takeQueuedPDUs().size(), 1u);
    dis->run(false);
    EXPECT_EQ(dis->takeQueuedPDUs().size(), 1u);

    send({stopFreeze(3), stopFreeze(4), stopFreeze(5)});
    dis->run(true);
    EXPECT_EQ(dis->takeQueuedPDUs().size(), 3u);
}

TEST_F(DisEndpoint, ADatagramOf8192BytesArrivesWhole)
{
    FakeHandler handler({67});
    dis->registerPduHandler(&handler);
    // A body of 8180 bytes plus the 12-byte header gives exactly 8192, the largest size that must
    // not be cut.
    send({entityStateUpdate(KDIS::MAX_PDU_SIZE - 12)});
    dis->run(true);
    auto queued = dis->takeQueuedPDUs();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0]->GetPDULength(), KDIS::MAX_PDU_SIZE);
    EXPECT_EQ(static_cast<KDIS::PDU::Generic_PDU&>(*queued[0]).GetBody().size(), KDIS::MAX_PDU_SIZE - 12);
}

TEST_F(DisEndpoint, BadDatagramsAreDroppedWithAMessageAndReceivingGoesOn)
{
    quorvis::logging::testing::LogCapture log({"dis"}, quorvis::logging::LEVEL_WARN);
    // All three types are registered, so a PDU missing from the queue was rejected as damaged, not
    // filtered out by type.
    FakeHandler handler({1, 14, 67});
    dis->registerPduHandler(&handler);
    auto truncated = entityState(1);
    // The length field still states the full size, which no longer matches the 60 bytes sent.
    truncated.resize(60);
    auto unknown = stopFreeze(1);
    // The byte at index 2 of a DIS header is the PDU type.
    unknown[2] = 150;
    const std::vector<std::vector<unsigned char>> bad = {
        truncated, unknown, std::vector<unsigned char>(300, 0xEE), std::vector<unsigned char>(3, 1),
        // Longer than the receive buffer: what arrives is cut at 8192 bytes and its length field says more.
        entityStateUpdate(9000)};
    send(bad);
    // The good PDU is sent last, so its arrival shows that receiving survived the five bad ones
    // before it.
    send({stopFreeze(42)});
    DISThread thread;
    thread.start();
    std::vector<std::unique_ptr<KDIS::PDU::Header>> good;
    // Polls for at most 100 times 10 ms, about one second, while the thread is receiving, and ends
    // early once something arrives.
    for (int i = 0; i < 100 && good.empty(); ++i)
    {
        std::this_thread::sleep_for(milliseconds(10));
        for (auto& p : dis->takeQueuedPDUs())
            good.push_back(std::move(p));
    }
    thread.stop();
    thread.join();
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(static_cast<KDIS::PDU::Stop_Freeze_PDU&>(*good[0]).GetRequestID(), 42u);
    // Counted after the join, when the thread can add no more messages. Each match adds 1, and the
    // sum must equal the five bad datagrams.
    std::size_t warnings = 0;
    for (const auto& e : log.all())
        warnings += e.level == quorvis::logging::LEVEL_WARN && e.message.find("Dropped") != std::string::npos;
    EXPECT_EQ(warnings, bad.size());
}

// No handler is registered here, so recording does not depend on which types are queued.
TEST_F(DisEndpoint, ReceivedPDUsAreRecordedWhileARecordingIsOpen)
{
    const std::string file =
        (std::filesystem::current_path() / ("endpoint_recording." + std::to_string(::getpid()) + ".log"))
            .string();
    dis->getDISLogger()->startRecording(file);
    send({stopFreeze(7), entityState(8)});
    dis->run(true);
    // The recording is closed before the player opens the same file, so that both entries are
    // there to read.
    dis->getDISLogger()->stopRecording();
    KDIS::UTILS::DIS_Logger_Playback player(file, 0);
    KDIS::KUINT64 t;
    KDIS::KDataStream a, b;
    player.GetNextPDU(t, a);
    player.GetNextPDU(t, b);
    EXPECT_EQ(a.GetBuffer(), stopFreeze(7));
    EXPECT_EQ(b.GetBuffer(), entityState(8));
    EXPECT_TRUE(player.EndOfLogReached());
}

// A stop is noticed between passes, so the join may take as long as one idle wait of about 100 ms.
TEST_F(DisEndpoint, ThreadStopsWithinABoutOneIdlePass)
{
    DISThread thread;
    thread.start();
    std::this_thread::sleep_for(milliseconds(50));
    const auto start = steady_clock::now();
    thread.stop();
    thread.join();
    EXPECT_LE(msSince(start), 250.0);

    // A stop before the thread got going is not lost.
    DISThread early;
    // If start cleared the earlier request, the join below would never return.
    early.stop();
    early.start();
    const auto earlyStart = steady_clock::now();
    early.join();
    EXPECT_LE(msSince(earlyStart), 250.0);
}

TEST_F(DisEndpoint, OpenDisStationsEntityStateLandsInOurQueue)
{
    FakeHandler handler({1});
    dis->registerPduHandler(&handler);
    const std::string script =
        std::string(std::getenv("QUORVIS_SOURCE_DIR")) + "/dis/tests/open_dis_udp_peer.js";
    // The call blocks until the script exits, so the datagram has been sent by the time the pause
    // begins. The quotes keep a path with spaces in one piece.
    ASSERT_EQ(std::system(("node '" + script + "' send " + std::to_string(recvPort)).c_str()), 0);
    std::this_thread::sleep_for(milliseconds(30));
    dis->run(true);
    auto states = dis->takeQueuedEntityStatePDUs();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]->GetEntityIdentifier(), KDIS::DATA_TYPE::EntityIdentifier(5, 6, 7));
    EXPECT_EQ(states[0]->GetExerciseID(), 3);
    // These fractions are exact in binary, so the coordinates can be compared for equality without
    // a tolerance.
    EXPECT_EQ(states[0]->GetEntityLocation(), KDIS::DATA_TYPE::WorldCoordinates(1234.5, -6789.25, 42.125));
}

// Both passes together must return within 20 ms, which rules out the idle wait of an enabled
// endpoint.
TEST(DisEndpointOff, DoesNothingOnTheNetwork)
{
    auto* dis = testsupport::configure("<config><dis enabled=\"false\" subnet=\"127.0.0.1\"/></config>");
    const auto start = steady_clock::now();
    dis->run(false);
    dis->run(true);
    EXPECT_LE(msSince(start), 20.0);
    EXPECT_EQ(dis->getDISLogger(), nullptr);
    DISInterface::kill();
    // A second kill with no endpoint left must do no harm. Asking for the instance afterwards
    // creates a new one, which starts disabled and is killed in turn.
    DISInterface::kill();
    EXPECT_EQ(DISInterface::singleton, nullptr);
    EXPECT_FALSE(DISInterface::instance()->isEnabled());
    DISInterface::kill();
}

// The test registers no handler itself, so the two queued PDUs show that the plug-in was loaded
// and asked for their types.
TEST(DisPlugins, ConfiguredPluginIsLoadedAndRegistered)
{
    const std::string plugin =
        std::string(std::getenv("QUORVIS_BIN_DIR")) + "/plugins/libquorvis_test_pdu_handler.so";
    const int recvPort = UdpPeer::freePort();
    auto* dis = testsupport::configure("<config><dis enabled=\"true\" subnet=\"127.0.0.1\" send_port=\"" +
                                       std::to_string(UdpPeer::freePort()) + "\" recv_port=\"" +
                                       std::to_string(recvPort) + "\"><plugins><pduHandlerPlugin><fileName>" +
                                       plugin + "</fileName></pduHandlerPlugin></plugins></dis></config>");
    UdpPeer peer;
    peer.sendTo(recvPort, entityState(9));
    peer.sendTo(recvPort, entityStateUpdate(8));
    std::this_thread::sleep_for(milliseconds(30));
    dis->run(true);
    EXPECT_EQ(dis->takeQueuedEntityStatePDUs().size(), 1u);
    EXPECT_EQ(dis->takeQueuedPDUs().size(), 1u);
    // This test has no fixture to clean up after it, so it ends the endpoint itself.
    DISInterface::kill();
}

} // namespace
