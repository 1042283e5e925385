// What each sender puts on the wire, as our decoder, tshark and open-dis read it.
#include "DisTestSupport.h"
#include "PeerTools.h"
#include "logging/testing/LogCapture.h"
#include "platform/pdu/Action_Request_R_PDU.h"
#include "platform/pdu/Action_Response_PDU.h"
#include "platform/pdu/Comment_PDU.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/Detonation_PDU.h"
#include "platform/pdu/Environmental_Process_PDU.h"
#include "platform/pdu/Event_Report_R_PDU.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "platform/pdu/Start_Resume_PDU.h"
#include "platform/pdu/Stop_Freeze_PDU.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

namespace
{
using namespace KDIS::DATA_TYPE;
using namespace KDIS::PDU;
using quorvis::dis::DISInterface;
using testsupport::Datagram;
using testsupport::UdpPeer;

// SetUp points the endpoint's send port at the station socket, so whatever a sender emits queues
// there until next() or nothingSent() takes it. Tests can therefore send several PDUs first and
// read them afterwards in the same order.
class PduSenders : public distest::EndpointTest
{
protected:
    void SetUp() override
    {
        // The exercise id is set to 300 on purpose: the field holds 8 bits, so 300 - 256 = 44 is
        // what the tests expect on the wire.
        dis = testsupport::configureLoopback(station.port(), UdpPeer::freePort(),
                                             "site_id=\"3\" app_id=\"7\" exercise_id=\"300\"");
    }

    // Takes one datagram off the queue. A timeout marks the test as failed without ending it,
    // because an ASSERT cannot be used in a function that returns a value.
    Datagram next()
    {
        Datagram d;
        EXPECT_TRUE(station.receive(d, 1000)) << "nothing was sent";
        return d;
    }

    // Each call consumes one datagram, so calls must follow the order of the sends. The result is
    // null on a type mismatch, hence the ASSERT_TRUE after each use.
    template <class T> std::unique_ptr<T> nextAs() { return distest::decodeAs<T>(next()); }

    // Waits its whole timeout whenever it succeeds, which is why that is shorter than in next(). A
    // datagram that does arrive is consumed.
    bool nothingSent()
    {
        Datagram d;
        return !station.receive(d, 100);
    }

    UdpPeer station;
    // Not owned: TearDown destroys the endpoint through kill(), which happens before the station
    // member goes away.
    DISInterface* dis = nullptr;
};

TEST_F(PduSenders, IdentifiersExerciseAndStamps)
{
    dis->sendEntityStatePDU();
    auto es = nextAs<Entity_State_PDU>();
    ASSERT_TRUE(es);
    EXPECT_EQ(es->GetEntityIdentifier(), EntityIdentifier(3, 7, 9000));
    EXPECT_EQ(es->GetForceID(), 1);
    EXPECT_EQ(es->GetExerciseID(), 44);
    EXPECT_EQ(es->GetProtocolVersion(), 7);
    EXPECT_EQ(es->GetTimeStamp().GetTimeStampType(), ENUMS::AbsoluteTime);
    EXPECT_EQ(es->GetEntityLocation(), WorldCoordinates());

    // The one-argument sendDetonation takes its munition from this stored type; the call further
    // down passes its own type and warhead, which must win over the stored one.
    dis->setCurrentMunitionType(EntityType(2, 9, 225, 2, 14, 1, 0));
    dis->sendDetonation(gmtl::Vec3d(1.5, 2.5, 3.5));
    auto det = nextAs<Detonation_PDU>();
    ASSERT_TRUE(det);
    // All four ids carry entity number 0, unlike the Entity State above, which uses 9000.
    for (const auto& id :
         {det->GetFiringEntityID(), det->GetTargetEntityID(), det->GetMunitionID(), det->GetEventID()})
        EXPECT_EQ(id, EntityIdentifier(3, 7, 0));
    // These coordinates are exact in binary floating point, so comparing for equality is sound.
    EXPECT_EQ(det->GetLocationInWorldCoords(), WorldCoordinates(1.5, 2.5, 3.5));
    EXPECT_EQ(det->GetBurstDescriptor().GetMunition(), EntityType(2, 9, 225, 2, 14, 1, 0));
    EXPECT_EQ(det->GetBurstDescriptor().GetWarhead(), 1000);
    EXPECT_EQ(det->GetBurstDescriptor().GetFuse(), 1100);
    EXPECT_EQ(det->GetBurstDescriptor().GetQuantity(), 1);
    EXPECT_EQ(det->GetDetonationResult(), 3);
    dis->sendDetonation(gmtl::Vec3d(0, 0, 0), EntityType(1, 2, 3, 4, 5, 6, 7), ENUMS::WarheadType(5000));
    auto explicitType = nextAs<Detonation_PDU>();
    ASSERT_TRUE(explicitType);
    EXPECT_EQ(explicitType->GetBurstDescriptor().GetWarhead(), 5000);
    EXPECT_EQ(explicitType->GetBurstDescriptor().GetMunition(), EntityType(1, 2, 3, 4, 5, 6, 7));
}

TEST_F(PduSenders, SimulationManagementFields)
{
    // The flag decides the receiver: true addresses application 65535 and ignores the 12, false
    // addresses application 12.
    dis->sendEventReportRPDU(ENUMS::EventType(31), true, 12);
    dis->sendEventReportRPDU(ENUMS::EventType(31), false, 12);
    auto toAll = nextAs<Event_Report_R_PDU>();
    auto toOne = nextAs<Event_Report_R_PDU>();
    ASSERT_TRUE(toAll && toOne);
    EXPECT_EQ(toAll->GetReceivingEntityID(), EntityIdentifier(3, 65535, 0));
    EXPECT_EQ(toOne->GetReceivingEntityID(), EntityIdentifier(3, 12, 0));
    EXPECT_EQ(toOne->GetEventType(), 31u);

    // The next three calls share one request counter that starts at 0 in a fresh endpoint, so they
    // must carry 0, 1 and 2 in this order. The event reports sent before them do not advance it.
    dis->sendStopFreezePDU(ENUMS::Termination);
    dis->sendStopFreezePDUForRecess();
    dis->sendStartResumePDU(1, 2, 3, 5);
    auto stop = nextAs<Stop_Freeze_PDU>();
    auto recess = nextAs<Stop_Freeze_PDU>();
    auto start = nextAs<Start_Resume_PDU>();
    ASSERT_TRUE(stop && recess && start);
    EXPECT_EQ(stop->GetRequestID(), 0u);
    EXPECT_EQ(stop->GetReason(), ENUMS::Termination);
    // Stop/Freeze addresses entity 65535, while Start/Resume below addresses entity 0 of the same
    // application 65535.
    EXPECT_EQ(stop->GetReceivingEntityID(), EntityIdentifier(3, 65535, 65535));
    EXPECT_EQ(recess->GetRequestID(), 1u);
    EXPECT_EQ(recess->GetReason(), 1);
    EXPECT_EQ(recess->GetFrozenBehavior(), 0);
    EXPECT_EQ(start->GetRequestID(), 2u);
    EXPECT_EQ(start->GetReceivingEntityID(), EntityIdentifier(3, 65535, 0));
    EXPECT_EQ(start->GetSimulationTime().GetHour(), 5);
    // The fourth argument is the hour. The first three are folded into seconds and doubled: 1 h 2
    // min 3 s is 3723 seconds, so the field holds 7446.
    EXPECT_EQ(start->GetSimulationTime().GetTimePastHour(), 7446u);
    // DIS clock hours count from the epoch. The tolerance of 1 below covers an hour that turns
    // between sending and this reading.
    const auto hoursNow = KDIS::KINT32((std::time(nullptr) & 0xFFFFFFFF) / 3600);
    EXPECT_NEAR(start->GetRealWorldTime().GetHour(), hoursNow, 1);

    dis->sendActionRequestRPDU(ENUMS::ActionID(21));
    auto request = nextAs<Action_Request_R_PDU>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->GetReceivingEntityID(), EntityIdentifier(3, 0, 0));
    // An action request uses its action id as the request id instead of drawing from the counter,
    // which would have given 3 here.
    EXPECT_EQ(request->GetRequestID(), 21u);
    EXPECT_EQ(request->GetActionID(), 21u);
    EXPECT_EQ(request->GetRequiredReliabilityService(), 0);

    // The reply goes back to the originator of this request and repeats its request id, so the
    // requester can match the two. The reply's own originator is the endpoint's id, which here
    // equals the receiver set in the request.
    Action_Request_PDU incoming;
    incoming.SetOriginatingEntityID(EntityIdentifier(4, 9, 1));
    incoming.SetReceivingEntityID(EntityIdentifier(3, 7, 9000));
    incoming.SetRequestID(77);
    dis->sendActionResponsePDU(incoming, ENUMS::Complete);
    auto response = nextAs<Action_Response_PDU>();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetOriginatingEntityID(), EntityIdentifier(3, 7, 9000));
    EXPECT_EQ(response->GetReceivingEntityID(), EntityIdentifier(4, 9, 1));
    EXPECT_EQ(response->GetRequestID(), 77u);
    EXPECT_EQ(response->GetRequestStatus(), ENUMS::Complete);

    EXPECT_TRUE(dis->sendFltChanged("flight 3"));
    auto comment = nextAs<Comment_PDU>();
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->GetExerciseID(), 44);
    // The flight text travels as the only variable datum of a Comment PDU, and the size is
    // asserted first so that indexing element 0 is valid.
    ASSERT_EQ(comment->GetDatums().GetVariableDatums().size(), 1u);
    EXPECT_EQ(comment->GetDatums().GetVariableDatums()[0].GetDatumID(), 43100u);
    EXPECT_EQ(comment->GetDatums().GetVariableDatums()[0].GetDatumValueAsString(), "flight 3");
}

TEST_F(PduSenders, EnvironmentRecordsAndTheSoilServerWarning)
{
    // The capture has to exist before the first send, since it only sees messages logged while it
    // is registered.
    quorvis::logging::testing::LogCapture log({"dis"}, quorvis::logging::LEVEL_WARN);
    dis->sendAtmosphericUpdate(20.5f, 1000.0f, 55.0f, 2.9f);
    dis->sendCelestialUpdate(6, 21, 12, 30);
    dis->sendWindUpdate(4.0f, 90.0f, 8.0f);
    dis->sendPrecipitationUpdate(1, 2, 3, 4, 1.25f);
    dis->sendGroundFogUpdate(2, 0.5f, 15.0f);
    // Read in send order, so index 0 is the atmospheric update and index 4 the ground fog, as the
    // casts below rely on.
    std::vector<std::unique_ptr<Environmental_Process_PDU>> sent;
    for (int i = 0; i < 5; ++i)
        sent.push_back(nextAs<Environmental_Process_PDU>());
    for (const auto& pdu : sent)
    {
        ASSERT_TRUE(pdu);
        EXPECT_EQ(pdu->GetEnvironmentalProcessID(), EntityIdentifier(3, 7, 9000));
        EXPECT_TRUE(pdu->IsOn());
        EXPECT_FALSE(pdu->IsLast());
        EXPECT_EQ(pdu->GetSequenceNumber(), 65535);
        // Each PDU carries a geometry record first and the state record second. The count must be
        // asserted before the indexing, here and after the loop.
        ASSERT_EQ(pdu->GetEnvironmentRecords().size(), 2u);
        EXPECT_EQ(pdu->GetEnvironmentRecords()[0]->GetEnvironmentRecordType(),
                  EnvironmentRecord::UniformGeometryType);
    }
    auto* atmosphere =
        dynamic_cast<EnvironmentStateAtmosphericRecord*>(sent[0]->GetEnvironmentRecords()[1].get());
    ASSERT_NE(atmosphere, nullptr);
    // Cloud cover was passed as 2.9 and goes out as a whole number by dropping the fraction, not
    // by rounding to 3.
    EXPECT_EQ(atmosphere->GetCloudCover(), 2);
    EXPECT_EQ(atmosphere->GetTemperature(), 20.5f);
    auto* fog = dynamic_cast<EnvironmentStateGroundFogRecord*>(sent[4]->GetEnvironmentRecords()[1].get());
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->GetHeight(), 15.0f);
    EXPECT_TRUE(
        log.contains(quorvis::logging::LEVEL_WARN, "Non-SoilServer sending Environmental_Process_PDU"));
}

TEST_F(PduSenders, TerrainPagesAreAddressedAsAsked)
{
    // The corner has more digits than a float can hold, to show that it is sent in double
    // precision. The two edge vectors are sent as floats, so they are compared with 0.1f and
    // -0.1f.
    const gmtl::Vec3d sw(-2430000.123456789, -4700000.5, 3540000.25), nw(0.1, 4, 0), se(4, -0.1, 0);
    // The page is deliberately not square: 33 columns by 17 rows, 561 posts. Swapped dimensions
    // would pass unnoticed on a square page.
    const std::vector<unsigned short> heights(33 * 17, 500);
    const EntityIdentifier requester(4, 9, 1);
    struct Case
    {
        const char* name;
        bool toAll, setRequestor;
        SimulationIdentifier receiving, requestor;
    };
    // toAll takes precedence: the receiver is then 65535, 65535 and the requestor stays 0, 0
    // whatever setRequestor says. Otherwise the page goes to the requester's site and application,
    // and setRequestor decides whether they are also put in the requestor field.
    const Case cases[] = {
        {"to all", true, false, {65535, 65535}, {0, 0}},
        {"to all ignores setRequestor", true, true, {65535, 65535}, {0, 0}},
        {"to the requester", false, false, {4, 9}, {0, 0}},
        {"to the requester, named", false, true, {4, 9}, {4, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dis->sendDigUpdate(33, 17, 0.01f, sw, nw, se, heights, &requester, c.toAll, c.setRequestor);
        auto page = nextAs<Scaled_Height_Map_PDU>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->GetObjectID(), EntityIdentifier(3, 7, 0));
        EXPECT_EQ(page->GetReceivingID(), c.receiving);
        EXPECT_EQ(page->GetRequestorID(), c.requestor);
        EXPECT_EQ(page->GetNumberOfRows(), 17);
        EXPECT_EQ(page->GetNumberOfCols(), 33);
        EXPECT_EQ(page->GetNumberOfPoints(), 561);
        // A page that fits one PDU is number 0 of a total of 1.
        EXPECT_EQ(page->GetPduNumber(), 0);
        EXPECT_EQ(page->GetPduTotal(), 1);
        EXPECT_EQ(page->GetScale(), 0.01f);
        EXPECT_EQ(page->GetSouthWestCorner().GetX(), -2430000.123456789);
        EXPECT_EQ(page->GetNorthWestVector().GetX(), 0.1f);
        EXPECT_EQ(page->GetSouthEastVector().GetY(), -0.1f);
        EXPECT_EQ(page->GetHeights(), heights);
    }

    quorvis::logging::testing::LogCapture log({"dis"}, quorvis::logging::LEVEL_ERROR);
    // Without toAll there is no address to fall back on when the requester is null, so the page is
    // dropped with an error. With toAll, a null requester is accepted, as the next test shows.
    dis->sendDigUpdate(33, 17, 0.01f, sw, nw, se, heights, nullptr, false, false);
    EXPECT_TRUE(nothingSent());
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_ERROR, "needs that station's id"));
}

// The page the terrain sends (17 x 17 posts, 4 segments a post: the default page geometry) goes out whole; a
// page too large for one PDU is refused with an ERROR and nothing is sent.
TEST_F(PduSenders, PageSizesAgainstThePduLimit)
{
    quorvis::logging::testing::LogCapture log({"dis"}, quorvis::logging::LEVEL_ERROR);
    const gmtl::Vec3d sw(1, 2, 3), nw(0, 4, 0), se(4, 0, 0);
    // 289 posts with 4 segments each give 1156 segments. Each segment has one 2-byte length and 3
    // attribute bytes, so the arrays passed below must hold 1156 lengths and 3468 values.
    const std::size_t posts = 17 * 17, segments = posts * 4;
    std::vector<unsigned char> values(segments * 3);
    // The values count up and wrap after 255, so a shifted or misordered block would break the
    // comparison, which equal values would hide.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<unsigned char>(i);
    const std::vector<unsigned short> lengths(segments, 25);
    dis->sendSoilAttributeUpdate(17, 17, 3, 5000, 250, sw, nw, se, std::vector<unsigned char>(posts, 4),
                                 lengths, values, {1, 2, 3}, nullptr, true, false);
    // The raw datagram is kept because both its size and its decoded content are checked.
    const Datagram soilDatagram = next();
    EXPECT_LE(soilDatagram.bytes.size(), KDIS::MAX_PDU_SIZE);
    auto soil = distest::decodeAs<Soil_Attribute_Map_PDU>(soilDatagram);
    ASSERT_TRUE(soil);
    EXPECT_EQ(soil->GetNumAttributes(), 3);
    EXPECT_EQ(soil->GetMaxSegmentMass(), 5000u);
    EXPECT_EQ(soil->GetMaxSegmentLength(), 250u);
    EXPECT_EQ(soil->GetSegmentLengths(), lengths);
    EXPECT_EQ(soil->GetAttributeValues(), values);
    EXPECT_EQ(soil->GetAttributeTypes(), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(soil->GetReceivingID(), SimulationIdentifier(65535, 65535));

    dis->sendDigUpdate(17, 17, 0.01f, sw, nw, se, std::vector<unsigned short>(posts, 9), nullptr, true,
                       false);
    EXPECT_LE(next().bytes.size(), KDIS::MAX_PDU_SIZE);
    dis->sendDigUpdate(63, 63, 0.01f, sw, nw, se, std::vector<unsigned short>(63 * 63, 9), nullptr, true,
                       false);
    // A height map takes 92 bytes plus 2 per post, and 2 more bring the length to a multiple of 8.
    // For 63 x 63 that is 92 + 7938 + 2 = 8032 bytes, the largest square page that still goes out.
    EXPECT_EQ(next().bytes.size(), 92u + 63 * 63 * 2 + 2);
    EXPECT_FALSE(log.contains(quorvis::logging::LEVEL_ERROR, "Cannot send"));

    // 64 x 64 is the first square page over the limit, with 92 + 8192 = 8284 bytes. Side 300 needs
    // over 180000 bytes, more than the 16-bit length field of a PDU could express, so the check
    // must hold for such sizes as well.
    for (unsigned int side : {64u, 300u})
    {
        SCOPED_TRACE(side);
        // Emptied for each side, or the error logged for 64 would also satisfy the check for 300.
        log.clear();
        dis->sendDigUpdate(side, side, 0.01f, sw, nw, se, std::vector<unsigned short>(side * side, 9),
                           nullptr, true, false);
        EXPECT_TRUE(nothingSent());
        EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_ERROR, "Cannot send PDU of type 210"));
    }
}

TEST_F(PduSenders, OversizedCommentIsRefused)
{
    quorvis::logging::testing::LogCapture log({"dis"}, quorvis::logging::LEVEL_ERROR);
    Comment_PDU big;
    big.GetDatums().AddVariableDatum(VariableDatum(1, std::string(9000, 'x')));
    // sendPDU returns the number of bytes sent, so 0 means refused. sendFltChanged builds its own
    // comment PDU and reports the same refusal as false.
    EXPECT_EQ(dis->sendPDU(big), 0);
    EXPECT_FALSE(dis->sendFltChanged(std::string(9000, 'x')));
    EXPECT_TRUE(nothingSent());
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_ERROR, "does not fit"));
}

TEST_F(PduSenders, SendingFromSeveralThreadsLosesNothing)
{
    // Both counts are constexpr, so the lambda below can read them without capturing them.
    constexpr int threads = 4, each = 50;
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t)
        senders.emplace_back(
            [this]
            {
                // Each thread builds its own PDU, so what they share is the endpoint. The return
                // value 144 is the full size of an Entity State PDU.
                for (int i = 0; i < each; ++i)
                    EXPECT_EQ(dis->sendPDU(*std::make_unique<Entity_State_PDU>()), 144);
            });
    for (auto& t : senders)
        t.join();
    // Nothing is read until the senders have finished, so the station's socket buffer must hold
    // all 200 datagrams, 28800 bytes of payload.
    const auto got = station.receiveAll(threads * each, 500);
    ASSERT_EQ(got.size(), std::size_t(threads * each));
    // The right count alone would not show mixed-up contents, so each datagram must also decode as
    // an Entity State.
    for (const auto& d : got)
        EXPECT_NE(distest::decodeAs<Entity_State_PDU>(d), nullptr);
}

// Uses plain TEST because it needs its own configuration, so it has to call kill() itself.
TEST(PduSendersOff, NothingGoesOutWithDISOff)
{
    UdpPeer station;
    auto* dis = testsupport::configure("<config><dis enabled=\"false\" subnet=\"127.0.0.1\" send_port=\"" +
                                       std::to_string(station.port()) + "\"/></config>");
    Entity_State_PDU pdu;
    EXPECT_EQ(dis->sendPDU(pdu), 0);
    dis->sendEntityStatePDU();
    dis->sendDigUpdate(2, 2, 1, gmtl::Vec3d(), gmtl::Vec3d(), gmtl::Vec3d(), {1, 2, 3, 4}, nullptr, true,
                       false);
    // Switched off, this still reports success although nothing is sent; false is what an
    // oversized text gives with DIS on.
    EXPECT_TRUE(dis->sendFltChanged("off"));
    Datagram d;
    EXPECT_FALSE(station.receive(d, 100));
    DISInterface::kill();
}

// A receive port another socket holds cannot be bound: the endpoint says so and still sends.
TEST(PduSendersBusyPort, BindFailureIsReportedAndSendingGoesOn)
{
    // The bind is tried during configuration, so the capture must be in place before
    // configureLoopback is called.
    quorvis::logging::testing::LogCapture log({"dis"}, quorvis::logging::LEVEL_ERROR);
    // The occupant stays in scope for the whole test and so keeps its port taken while the
    // endpoint tries to bind it.
    UdpPeer station, occupant;
    auto* dis = testsupport::configureLoopback(station.port(), occupant.port());
    EXPECT_TRUE(log.contains(quorvis::logging::LEVEL_ERROR, "Error connecting socket. Code:"));
    EXPECT_NE(dis->getDISLogger(), nullptr);
    dis->sendEntityStatePDU();
    Datagram d;
    ASSERT_TRUE(station.receive(d, 1000));
    EXPECT_NE(distest::decodeAs<Entity_State_PDU>(d), nullptr);
    DISInterface::kill();
}

// Every sender's PDU read by tshark's dissector (from a capture written with the recording format).
TEST_F(PduSenders, TsharkDecodesEverySender)
{
    // The order of these eleven sends fixes the order of the expected rows below. Start/Resume
    // comes before Stop/Freeze here, so they get request ids 0 and 1.
    dis->sendEntityStatePDU();
    dis->sendDetonation(gmtl::Vec3d(1, 2, 3));
    dis->sendStartResumePDU(1, 2, 3, 5);
    dis->sendStopFreezePDUForRecess();
    dis->sendActionRequestRPDU(ENUMS::ActionID(21));
    // No receiver is set in this request, yet the reply's row shows 3, 7, 9000 as originator: that
    // id comes from the endpoint, not from the request.
    Action_Request_PDU incoming;
    incoming.SetOriginatingEntityID(EntityIdentifier(4, 9, 1));
    incoming.SetRequestID(77);
    dis->sendActionResponsePDU(incoming, ENUMS::Complete);
    dis->sendEventReportRPDU(ENUMS::EventType(31), false, 12);
    dis->sendFltChanged("flight 3");
    dis->sendWindUpdate(4, 90, 8);
    dis->sendDigUpdate(17, 17, 0.01f, gmtl::Vec3d(1, 2, 3), gmtl::Vec3d(0, 4, 0), gmtl::Vec3d(4, 0, 0),
                       std::vector<unsigned short>(289, 5), nullptr, true, false);
    dis->sendSoilAttributeUpdate(3, 2, 1, 100, 10, gmtl::Vec3d(1, 2, 3), gmtl::Vec3d(0, 4, 0),
                                 gmtl::Vec3d(4, 0, 0), std::vector<unsigned char>(6, 1),
                                 std::vector<unsigned short>(6, 2), std::vector<unsigned char>(6, 3), {4},
                                 nullptr, true, false);
    const auto got = station.receiveAll(11, 1000);
    ASSERT_EQ(got.size(), 11u);
    // The process id keeps test runs in parallel from writing to the same capture file.
    const std::string file = "senders." + std::to_string(::getpid()) + ".pcap";
    {
        // The inner block destroys the recorder before tshark opens the file.
        KDIS::UTILS::DIS_Logger_Record recorder(file, false, 3000);
        for (const auto& d : got)
            recorder.Record(
                0, KDIS::KDataStream(reinterpret_cast<const KDIS::KOCTET*>(d.bytes.data()), d.bytes.size()));
        recorder.Save();
    }
    int code = 0;
    // Prints one line per frame, with columns in the order of the -e options. A field that occurs
    // several times in a frame is joined with commas, and an absent one stays empty. The last
    // column, _ws.malformed, must be empty, otherwise tshark could not parse the PDU.
    const auto rows = peer::lines(peer::run(
        "tshark -r " + file +
            " -T fields -E separator='|' -e dis.pdu_type -e dis.exer_id -e dis.pdu_length -e udp.length"
            " -e dis.entity_id_site -e dis.entity_id_application -e dis.entity_id_entity -e dis.request_id"
            " -e dis.reason -e dis.frozen_behavior -e dis.datum_id -e dis.warhead -e dis.fuse"
            " -e dis.detonation.result -e dis.action_id -e dis.request_status -e _ws.malformed 2>/dev/null",
        &code));
    ASSERT_EQ(code, 0);
    // The fourth column is the UDP length, which is the PDU length plus the 8-byte UDP header: 144
    // gives 152. The id columns list sites, then applications, then entities, so "3,4|7,9|9000,1"
    // reads as 3, 7, 9000 followed by 4, 9, 1.
    const char* expected[] = {
        "1|44|144|152|3|7|9000||||||||||",
        "3|44|104|112|3,3,3|7,7,7|0,0,0|||||1000|1100|3|||",
        "13|44|44|52|3,3|7,65535|9000,0|0|||||||||",
        "14|44|40|48|3,3|7,65535|9000,65535|1|1|0|||||||",
        "56|44|44|52|3,3|7,0|9000,0|21|||||||21||",
        "17|44|40|48|3,4|7,9|9000,1|77||||||||4|",
        // tshark shows the header of Event Report-R only; our decoder checked its body above.
        "61|44|40|48|||||||||||||",
        "22|44|48|56|3,3|7,7|9000,9000||||43100||||||",
        "41|44|64|72|3|7|9000||||||||||",
        // Our terrain pages: tshark knows their header only.
        "210|44|672|680|||||||||||||",
        "211|44|144|152|||||||||||||",
    };
    // Must be asserted before the loop, which indexes both lists with the same i.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "frame " << i + 1;
}

// The real-world time of Start/Resume and Stop/Freeze is read by tshark as the time it was sent: its time
// past the hour is the header's time stamp and the whole is the clock's epoch time. The simulation time
// keeps its noted form (seconds times two).
TEST_F(PduSenders, TsharkReadsTheRealWorldTimeAsTheClock)
{
    dis->sendStartResumePDU(1, 2, 3, 5);
    dis->sendStopFreezePDU(ENUMS::Termination);
    // Taken right after the sends, as seconds since the epoch with a microsecond fraction, to
    // compare with the clock times tshark prints.
    const double sent = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count()) /
                        1e6;
    const auto got = station.receiveAll(2, 1000);
    ASSERT_EQ(got.size(), 2u);
    const std::string file = "clock." + std::to_string(::getpid()) + ".pcap";
    {
        KDIS::UTILS::DIS_Logger_Record recorder(file, false, 3000);
        for (const auto& d : got)
            recorder.Record(
                0, KDIS::KDataStream(reinterpret_cast<const KDIS::KOCTET*>(d.bytes.data()), d.bytes.size()));
        recorder.Save();
    }
    int code = 0;
    const auto rows = peer::lines(peer::run(
        "tshark -r " + file + " -T fields -E separator='|' -e dis.timestamp -e dis.clocktime 2>/dev/null",
        &code));
    std::remove(file.c_str());
    ASSERT_EQ(code, 0);
    ASSERT_EQ(rows.size(), 2u);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i]);
        const std::vector<std::string> fields = peer::split(rows[i], '|');
        ASSERT_EQ(fields.size(), 2u);
        const double header = std::stod(fields[0]);
        const std::vector<std::string> clocks = peer::split(fields[1], ',');
        // Start/Resume carries the real-world time followed by the simulation time, while
        // Stop/Freeze has the real-world time only.
        ASSERT_EQ(clocks.size(), i == 0 ? 2u : 1u);
        const double realWorld = std::stod(clocks[0]);
        EXPECT_NEAR(realWorld, sent, 2.0) << "the real-world time is the clock's";
        // Both are taken within microseconds of each other; an hour may turn between them.
        const double pastHour = std::fmod(realWorld, 3600.0);
        // Measures the distance around the hour. With 3599.999 and 0.001 the plain difference is
        // 3599.998, but the other way round it is 0.002, which passes.
        EXPECT_LT(std::min(std::abs(pastHour - header), 3600.0 - std::abs(pastHour - header)), 0.01);
        if (i == 0)
        {
            // Hour 5 gives 18000 seconds. The 7446 past the hour is read in DIS units of 3600 /
            // 2^31 seconds with the lowest bit as a flag, so 3723 units add about 0.006 seconds.
            EXPECT_NEAR(std::stod(clocks[1]), 18000.006, 1e-6);
        }
    }
}

// A Node station on open-dis receives our Entity State and reads the same values.
TEST_F(PduSenders, OpenDisReceivesOurEntityState)
{
    const int nodePort = UdpPeer::freePort();
    // Replaces the endpoint from SetUp with one that sends to the Node process instead of the
    // station. Exercise 9 fits in 8 bits and arrives unchanged.
    dis = testsupport::configureLoopback(nodePort, UdpPeer::freePort(),
                                         "site_id=\"3\" app_id=\"7\" exercise_id=\"9\"");
    // QUORVIS_SOURCE_DIR must be set in the environment, as the script is looked up below it.
    const std::string script =
        std::string(std::getenv("QUORVIS_SOURCE_DIR")) + "/dis/tests/open_dis_udp_peer.js";
    FILE* node = popen(("node '" + script + "' receive " + std::to_string(nodePort) + " 5000").c_str(), "r");
    ASSERT_NE(node, nullptr);
    char line[512];
    // Blocks until the script reports that it is ready. UDP does not keep a datagram for a socket
    // that is not yet bound, so sending earlier could lose it.
    ASSERT_NE(fgets(line, sizeof line, node), nullptr);
    ASSERT_EQ(std::string(line), "ready\n");
    dis->sendEntityStatePDU();
    std::map<std::string, std::string> fields;
    // Reads until the script closes its output. Each line is split at its first '=' into a name
    // and a value, and lines without one are skipped.
    while (fgets(line, sizeof line, node))
    {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        const auto eq = text.find('=');
        if (eq != std::string::npos)
            fields[text.substr(0, eq)] = text.substr(eq + 1);
    }
    pclose(node);
    // A name the script did not print yields an empty string from the map, so the check fails with
    // a readable message.
    EXPECT_EQ(fields["bytes"], "144");
    EXPECT_EQ(fields["pduType"], "1");
    EXPECT_EQ(fields["exerciseID"], "9");
    EXPECT_EQ(fields["entityID.siteID"], "3");
    EXPECT_EQ(fields["entityID.applicationID"], "7");
    EXPECT_EQ(fields["entityID.entityID"], "9000");
    EXPECT_EQ(fields["forceId"], "1");
}

} // namespace
