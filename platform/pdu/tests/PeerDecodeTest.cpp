// Our PDUs as real peers see them: tshark's DIS dissector and open-dis read back the values we set, and
// PDUs open-dis encodes decode here with the values it set.
#include "PeerTools.h"
#include "SamplePdus.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/PDU_Factory.h"

#include <gtest/gtest.h>

namespace
{
using namespace KDIS;
using namespace KDIS::PDU;

// Gives the twelve sample PDUs as plain bytes. The order is a contract: the expected rows and the
// index in each check below count from it, with 0 the entity state and 11 the soil page. Insert a
// sample in the middle and those tables have to move with it.
std::vector<std::vector<unsigned char>> allSamples()
{
    using namespace samples;
    std::vector<std::vector<unsigned char>> out;
    // The list holds the encoded streams until the loop ends, so the references stay valid while
    // the bytes are copied.
    for (const KDataStream& s : {entityState().Encode(), detonation().Encode(), startResume().Encode(),
                                 stopFreeze().Encode(), actionRequest().Encode(), actionResponse().Encode(),
                                 actionRequestR().Encode(), eventReportR().Encode(), comment().Encode(),
                                 environmentalProcess().Encode(), heightPage().Encode(), soilPage().Encode()})
        out.push_back(s.GetBuffer());
    return out;
}

// The recording format is a pcap capture, so the recorder writes the file tshark reads. Port 3002 makes
// the -d option do the work, as it must for any port but 3000.
TEST(PeerDecode, TsharkReadsTheFieldsWeSet)
{
    const std::string file = "tshark_input.pcap";
    {
        // The scope destroys the recorder before tshark opens the file, so nothing it holds open
        // or buffered can get in the way.
        UTILS::DIS_Logger_Record recorder(file, false, 3002);
        KUINT32 t = 0;
        // Each frame gets its own time stamp, 10 apart, in sample order. tshark's rows therefore
        // line up with the expected ones.
        for (const auto& pdu : allSamples())
            recorder.Record(t += 10, KDataStream(reinterpret_cast<const KOCTET*>(pdu.data()), pdu.size()));
        recorder.Save();
    }
    // The position in this list is the column number used below: 2 is the PDU length, 3 the UDP
    // length, 27 the payload and 28 the malformed marker. New fields placed before those shift the
    // numbers.
    const char* fields[] = {"dis.pdu_type",
                            "dis.exer_id",
                            "dis.pdu_length",
                            "udp.length",
                            "dis.entity_id_site",
                            "dis.entity_id_application",
                            "dis.entity_id_entity",
                            "dis.request_id",
                            "dis.reason",
                            "dis.frozen_behavior",
                            "dis.event_type",
                            "dis.datum_id",
                            "dis.warhead",
                            "dis.fuse",
                            "dis.detonation.result",
                            "dis.force_id",
                            "dis.entity_marking",
                            "dis.action_id",
                            "dis.request_status",
                            "dis.reliability",
                            "dis.environmental.sequence_number",
                            "dis.environmental.number_of_environment_records",
                            "dis.hf_dis_variable_datum_value_as_text",
                            "dis.entity_linear_velocity.x",
                            "dis.entity_location.x",
                            "dis.num_articulation_params",
                            "dis.fixed_datum_value_as_uint",
                            "udp.payload",
                            "_ws.malformed"};
    // The bar separates the columns because tshark already uses the comma inside a field. It is
    // quoted so that the shell does not take it for a pipe.
    std::string command = "tshark -r " + file + " -d udp.port==3002,dis -T fields -E separator='|'";
    for (const char* f : fields)
        command += std::string(" -e ") + f;
    int code = 0;
    // Standard error is dropped, so that warnings on it cannot appear as extra rows.
    const auto rows = peer::lines(peer::run(command + " 2>/dev/null", &code));
    ASSERT_EQ(code, 0) << "tshark failed";
    // One row for each frame. A missing or extra one would pair the rest with the wrong
    // expectations.
    ASSERT_EQ(rows.size(), 12u);

    // Fields without the payload (column 27) and the malformed marker (28); tshark joins repeats by ",".
    const char* expected[] = {
        "1|44|176|184|3|7|9000|||||||||1|DOZER1|||||||1.5|-2430000.125|2|",
        "3|44|104|112|3,3,3|7,7,7|0,0,0||||||1000|1100|3||||||||||0|0|",
        "13|44|44|52|3,3|7,65535|9000,0|2|||||||||||||||||||",
        "14|44|40|48|3,3|7,65535|9000,65535|1|1|0|||||||||||||||||",
        "16|44|48|56|4,3|9,7|1,9000|77||||100||||||5|||||||||200",
        "17|44|40|48|3,4|7,9|9000,1|77|||||||||||4||||||||",
        "56|44|44|52|3,3|7,0|9000,0|12||||||||||12||0|||||||",
        // tshark 4.0 shows only the header of Event Report-R; its body is checked by our own decoder.
        "61|44|56|64|||||||||||||||||||||||",
        "22|44|64|72|3,3|7,7|9000,9000|||||43100|||||||||||flight 12 changed||||",
        // Environmental Process: tshark shows the fixed part, not the records.
        "41|44|64|72|3|7|9000||||||||||||||65535|2||||||",
        // Our terrain pages: tshark knows only the header.
        "210|44|672|680|||||||||||||||||||||||",
        "211|44|6188|6196|||||||||||||||||||||||",
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto columns = peer::split(rows[i], '|');
        // Empty columns have to survive the split, or the fixed indexes below would point at other
        // fields. This also guards the accesses to columns 27 and 28.
        ASSERT_EQ(columns.size(), std::size(fields));
        std::string head;
        // Joins the first 27 columns again, leaving out the payload and the marker, which are
        // checked on their own.
        for (std::size_t c = 0; c < 27; ++c)
            head += columns[c] + "|";
        std::string want = expected[i];
        // Trailing bars are stripped from both sides, so an expected row need not spell out the
        // exact number of empty fields at its end. Empty fields in the middle still count: a value
        // in the wrong column fails.
        while (!head.empty() && head.back() == '|')
            head.pop_back();
        while (!want.empty() && want.back() == '|')
            want.pop_back();
        EXPECT_EQ(head, want) << "frame " << i + 1;
        // The length field equals the UDP payload, and no frame is marked malformed.
        EXPECT_EQ(std::stoul(columns[2]) + 8, std::stoul(columns[3]));
        EXPECT_EQ(columns[28], "") << "frame " << i + 1 << " malformed";
    }
    // Start/Resume simulation time as raw fields: hour 5 and 7446 past the hour at offset 32.
    const auto payload = peer::unhex(peer::split(rows[2], '|')[27]);
    // Checked first, because the ranges below reach up to byte 40.
    ASSERT_EQ(payload.size(), 44u);
    // The offset is 12 header bytes, two 6-byte ids and the 8-byte real-world time. 7446 is
    // 0x1D16.
    EXPECT_EQ(std::vector<unsigned char>(payload.begin() + 32, payload.begin() + 40),
              (std::vector<unsigned char>{0, 0, 0, 5, 0, 0, 0x1D, 0x16}));
}

TEST(PeerDecode, OpenDisReadsTheFieldsWeSet)
{
    // Each decoded PDU is a map from a dotted field path to the value as text, or holds an "error"
    // entry when open-dis could not read it.
    auto decoded = peer::openDisDecode(allSamples());
    ASSERT_EQ(decoded.size(), 12u);
    struct Check
    {
        // Index into allSamples.
        std::size_t pdu;
        // Names as open-dis spells them; a number in the path picks a list element.
        const char* path;
        // Compared as text, so it must match the way the peer prints the number.
        const char* value;
    };
    // Some values are the wire form of what was set. The time stamp 246913 is (123456 << 1) | 1,
    // the datum length 136 is 17 characters in bits, and the datum's first byte 102 is the letter
    // f.
    const Check checks[] = {
        {0, "length", "176"},
        {0, "timestamp", "246913"},
        {0, "entityID.entityID", "9000"},
        {0, "forceId", "1"},
        {0, "entityType.country", "225"},
        {0, "entityType.extra", "4"},
        {0, "entityLinearVelocity.y", "-2.25"},
        {0, "entityLocation.z", "3540000.75"},
        {0, "entityOrientation.phi", "0.125"},
        {0, "entityAppearance", "65538"},
        {0, "deadReckoningParameters.deadReckoningAlgorithm", "4"},
        {0, "deadReckoningParameters.entityLinearAcceleration.y", "0.25"},
        {0, "marking.characterSet", "1"},
        {0, "numberOfVariableParameters", "2"},
        {1, "explodingEntityID.applicationID", "7"},
        {1, "locationInWorldCoordinates.y", "2000.25"},
        {1, "descriptor.munitionType.country", "225"},
        {1, "descriptor.warhead", "1000"},
        {1, "descriptor.fuse", "1100"},
        {1, "descriptor.quantity", "1"},
        {1, "detonationResult", "3"},
        {2, "receivingEntityID.applicationID", "65535"},
        {2, "realWorldTime.hour", "493000"},
        {2, "simulationTime.hour", "5"},
        {2, "simulationTime.timePastHour.timestamp", "7446"},
        {2, "requestID", "2"},
        {3, "receivingEntityID.entityID", "65535"},
        {3, "reason", "1"},
        {3, "frozenBehavior", "0"},
        {3, "requestID", "1"},
        {4, "requestID", "77"},
        {4, "actionID", "5"},
        {4, "fixedDatums.0.fixedDatumID", "100"},
        {4, "fixedDatums.0.fixedDatumValue", "200"},
        {5, "receivingEntityID.siteID", "4"},
        {5, "requestStatus", "4"},
        {6, "receivingEntityID.applicationID", "0"},
        {6, "requiredReliabilityService", "0"},
        {6, "actionID", "12"},
        // open-dis reads Event Report-R's 32-bit event type as 16 bits: only its ids are compared.
        {7, "receivingEntityID.applicationID", "65535"},
        {8, "variableDatums.0.variableDatumID", "43100"},
        {8, "variableDatums.0.variableDatumLength", "136"},
        {8, "variableDatums.0.variableDatumData.0.data.0", "102"},
    };
    for (const Check& c : checks)
    {
        const auto& fields = decoded[c.pdu];
        auto it = fields.find(c.path);
        // A path that is absent fails with its name and ends the test before the iterator is used.
        ASSERT_NE(it, fields.end()) << "PDU " << c.pdu << " lacks " << c.path;
        EXPECT_EQ(it->second, c.value) << "PDU " << c.pdu << " " << c.path;
    }
    // open-dis cannot read Environmental Process (it takes the record count as 8 bits) nor our page types.
    EXPECT_TRUE(decoded[9].count("error"));
    // The errors are expected results. Should an open-dis that can read these types be installed,
    // the checks fail and real field checks can take their place.
    EXPECT_TRUE(decoded[10].count("error"));
    EXPECT_TRUE(decoded[11].count("error"));
}

// The reverse direction: the bytes come from the peer's encoder, so a mistake made alike in our
// encoder and decoder, which a round trip cannot see, shows up here.
TEST(PeerDecode, WeReadWhatOpenDisEncodes)
{
    const auto pdus = peer::openDisEncode();
    // open-dis writes Event Report-R's event type in 16 bits and cannot encode Environmental Process:
    // neither is in this direction.
    ASSERT_EQ(pdus.size(), 6u);
    // One factory serves the six decodes below.
    UTILS::PDU_Factory factory;
    // Decodes the PDU at index i. The caller has to keep the returned owner, because the typed
    // pointers below point into the object it holds.
    auto decode = [&](std::size_t i)
    { return factory.Decode(reinterpret_cast<const KOCTET*>(pdus[i].data()), pdus[i].size()); };

    auto es = decode(0);
    auto* entity = dynamic_cast<Entity_State_PDU*>(es.get());
    // The cast gives null for another class; ASSERT ends the test before the fields are read
    // through it.
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetExerciseID(), 12);
    // Site, application and entity have three different values, so fields read in the wrong order
    // cannot pass.
    EXPECT_EQ(entity->GetEntityIdentifier(), DATA_TYPE::EntityIdentifier(5, 6, 7));
    EXPECT_EQ(entity->GetForceID(), 2);
    EXPECT_EQ(entity->GetEntityType(), DATA_TYPE::EntityType(1, 1, 225, 0, 0, 0, 0));
    EXPECT_EQ(entity->GetEntityLinearVelocity(), DATA_TYPE::Vector(1.5f, -2.5f, 0.25f));
    EXPECT_EQ(entity->GetEntityLocation(), DATA_TYPE::WorldCoordinates(-2430000.125, -4700000.5, 3540000.75));
    EXPECT_EQ(entity->GetEntityOrientation().GetPsi(), 0.5f);
    EXPECT_EQ(entity->GetEntityMarking().GetEntityMarkingString(), "BUGGY");

    auto det = decode(1);
    auto* detonation = dynamic_cast<Detonation_PDU*>(det.get());
    ASSERT_NE(detonation, nullptr);
    // The firing entity differs from the 5/6/7 used for the entity state, so an id taken from the
    // wrong place would be noticed.
    EXPECT_EQ(detonation->GetFiringEntityID(), DATA_TYPE::EntityIdentifier(5, 6, 8));
    EXPECT_EQ(detonation->GetLocationInWorldCoords(), DATA_TYPE::WorldCoordinates(100.5, 200.25, 300.125));
    EXPECT_EQ(detonation->GetBurstDescriptor().GetWarhead(), 1000);
    EXPECT_EQ(detonation->GetBurstDescriptor().GetFuse(), 1100);
    EXPECT_EQ(detonation->GetDetonationResult(), 3);

    auto sr = decode(2);
    auto* start = dynamic_cast<Start_Resume_PDU*>(sr.get());
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetOriginatingEntityID(), DATA_TYPE::EntityIdentifier(5, 6, 7));
    EXPECT_EQ(start->GetSimulationTime().GetHour(), 5);
    // The same hour and count that our own sample sends, read here from bytes that the peer laid
    // out.
    EXPECT_EQ(start->GetSimulationTime().GetTimePastHour(), 7446u);
    EXPECT_EQ(start->GetRealWorldTime().GetHour(), 493000);
    // The request ids differ from one PDU to the next (9, 10, 11 and 33), which exposes a mix-up
    // of the decoded objects.
    EXPECT_EQ(start->GetRequestID(), 9u);

    auto sf = decode(3);
    auto* stop = dynamic_cast<Stop_Freeze_PDU*>(sf.get());
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->GetReason(), 1);
    EXPECT_EQ(stop->GetRequestID(), 10u);

    auto arr = decode(4);
    auto* request = dynamic_cast<Action_Request_R_PDU*>(arr.get());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetOriginatingEntityID(), DATA_TYPE::EntityIdentifier(5, 0, 0));
    // 65535 fills all 16 bits, so a signed read would come back as -1.
    EXPECT_EQ(request->GetReceivingEntityID(), DATA_TYPE::EntityIdentifier(0, 65535, 0));
    // Set to 1 here, while our own sample sends 0, so the two directions together cover a zero and
    // a nonzero value.
    EXPECT_EQ(request->GetRequiredReliabilityService(), 1);
    EXPECT_EQ(request->GetRequestID(), 11u);
    EXPECT_EQ(request->GetActionID(), 22u);

    auto resp = decode(5);
    auto* response = dynamic_cast<Action_Response_PDU*>(resp.get());
    ASSERT_NE(response, nullptr);
    // The two ids are nonzero in different positions, 3 as entity and 4 as site, so reading them
    // in swapped order fails.
    EXPECT_EQ(response->GetOriginatingEntityID(), DATA_TYPE::EntityIdentifier(0, 0, 3));
    EXPECT_EQ(response->GetReceivingEntityID(), DATA_TYPE::EntityIdentifier(4, 0, 0));
    EXPECT_EQ(response->GetRequestID(), 33u);
    EXPECT_EQ(response->GetRequestStatus(), 4u);
}

} // namespace
