// Encoding and decoding of every PDU class: lengths, field values and byte-exact re-encoding.
#include "SamplePdus.h"
#include "platform/pdu/Generic_PDU.h"
#include "platform/pdu/PDU_Factory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace
{
using namespace KDIS;
using namespace KDIS::DATA_TYPE;
using namespace KDIS::PDU;

// Sends a PDU through bytes and back: encodes it, lets the factory choose the class from the
// header, and returns the result as T. It uses EXPECT rather than ASSERT because a gtest ASSERT
// cannot be used in a function that returns a value.
template <class T> std::unique_ptr<T> roundTrip(const Header& pdu)
{
    KDataStream stream = pdu.Encode();
    std::unique_ptr<Header> decoded = UTILS::PDU_Factory().Decode(stream);
    // Leftover bytes would mean that the decoder reads less than the encoder writes.
    EXPECT_EQ(stream.GetBytesRemaining(), 0u);
    T* typed = dynamic_cast<T*>(decoded.get());
    EXPECT_NE(typed, nullptr) << "decoded as the wrong class";
    // The base pointer gives up ownership before the typed pointer takes the same object, so the
    // object is deleted once.
    decoded.release();
    return std::unique_ptr<T>(typed);
}

// A sample with the header values and wire length it must have. The lengths below are written as
// sums, so that a failure can be traced to a part.
struct Case
{
    const char* name;
    std::function<KDataStream()> encode;
    KUINT8 type;
    KUINT8 family;
    std::size_t length;
};

// Every class: header fields, the wire length IEEE 1278.1 gives (or ours for the pages), and decoding then
// encoding again reproduces the bytes exactly.
TEST(PduCodec, EveryClassReencodesByteForByte)
{
    using namespace samples;
    // The height page is 92 fixed bytes, 289 heights of 2 bytes (578) and 2 of padding, 672 in
    // all. The soil page has 289 segment counts padded to 292, then 289 x 4 = 1156 segments with a
    // 2-byte length (2312) and 3 one-byte attributes (3468), and 4 bytes for the three attribute
    // types with their padding. With the 112 fixed bytes that makes 6188.
    const Case cases[] = {
        {"entity state, 2 parameters", [] { return entityState().Encode(); }, 1, 1, 144 + 32},
        {"detonation", [] { return detonation().Encode(); }, 3, 2, 104},
        {"start/resume", [] { return startResume().Encode(); }, 13, 5, 44},
        {"stop/freeze", [] { return stopFreeze().Encode(); }, 14, 5, 40},
        {"action request", [] { return actionRequest().Encode(); }, 16, 5, 40 + 8},
        {"action response", [] { return actionResponse().Encode(); }, 17, 5, 40},
        {"action request-R", [] { return actionRequestR().Encode(); }, 56, 10, 44},
        {"event report-R", [] { return eventReportR().Encode(); }, 61, 10, 40 + 16},
        {"comment", [] { return comment().Encode(); }, 22, 5, 32 + 8 + 24},
        {"environmental process", [] { return environmentalProcess().Encode(); }, 41, 9, 32 + 8 + 24},
        {"height page 17x17", [] { return heightPage().Encode(); }, 210, 9, 92 + 578 + 2},
        {"soil page 17x17", [] { return soilPage().Encode(); }, 211, 9, 112 + 292 + 2312 + 3468 + 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KDataStream first = c.encode();
        // A wrong length ends the test here, since the comparisons after it would only repeat the
        // same failure.
        ASSERT_EQ(first.GetBufferSize(), c.length);
        // Decoding moves the read position of first but must leave its bytes in place, because
        // they are the reference for the last comparison in this loop.
        std::unique_ptr<Header> decoded = UTILS::PDU_Factory().Decode(first);
        EXPECT_EQ(decoded->GetPDUType(), c.type);
        EXPECT_EQ(decoded->GetProtocolFamily(), c.family);
        EXPECT_EQ(decoded->GetPDULength(), c.length);
        EXPECT_EQ(decoded->GetExerciseID(), 44);
        EXPECT_EQ(decoded->GetProtocolVersion(), 7);
        EXPECT_EQ(decoded->GetTimeStamp().GetTime(), 123456u);
        EXPECT_EQ(decoded->GetTimeStamp().GetTimeStampType(), ENUMS::AbsoluteTime);
        // Catches what the field checks miss, such as padding that is not restored or a field that
        // is read but not written back.
        EXPECT_EQ(decoded->Encode().GetBuffer(), first.GetBuffer());
    }
}

TEST(PduCodec, EntityStateFieldsSurvive)
{
    auto es = roundTrip<Entity_State_PDU>(samples::entityState());
    EXPECT_EQ(es->GetEntityIdentifier(), EntityIdentifier(3, 7, 9000));
    EXPECT_EQ(es->GetForceID(), ENUMS::Friendly);
    EXPECT_EQ(es->GetEntityType(), EntityType(1, 1, 225, 1, 2, 3, 4));
    // These fractions are exact in binary (halves, quarters, eighths), so plain equality is fair
    // for the floats and doubles here.
    EXPECT_EQ(es->GetEntityLinearVelocity(), Vector(1.5f, -2.25f, 3.0f));
    EXPECT_EQ(es->GetEntityLocation(), WorldCoordinates(-2430000.125, -4700000.5, 3540000.75));
    EXPECT_EQ(es->GetDeadReckoningParameter().GetDeadReckoningAlgorithm(), 4);
    EXPECT_EQ(es->GetDeadReckoningParameter().GetLinearAcceleration(), Vector(0.5f, 0.25f, 0.0f));
    EXPECT_EQ(es->GetEntityMarking().GetEntityMarkingString(), "DOZER1");
    // ASSERT, because the next check indexes the second element.
    ASSERT_EQ(es->GetArticulationParameters().size(), 2u);
    EXPECT_EQ(es->GetArticulationParameters()[1],
              ArticulationParameters(0, 2, 0, 4108, 0x4000000000000000ull));
}

TEST(PduCodec, WireBytesAreNetworkOrder)
{
    KDataStream s = samples::entityState().Encode();
    // A reference into s, so the stream has to stay alive while b is used.
    const auto& b = s.GetBuffer();
    // Header: version 7, exercise 44, type 1, family 1, time stamp (123456 << 1) | 1, length 176.
    EXPECT_EQ(std::vector<KUINT8>(b.begin(), b.begin() + 12),
              (std::vector<KUINT8>{7, 44, 1, 1, 0x00, 0x03, 0xC4, 0x81, 0x00, 176, 0, 0}));
    // Entity id 3/7/9000 at offset 12, velocity x 1.5f at 36.
    EXPECT_EQ(std::vector<KUINT8>(b.begin() + 12, b.begin() + 18),
              (std::vector<KUINT8>{0, 3, 0, 7, 0x23, 0x28}));
    // 1.5f is 0x3FC00000, sent with its high byte first.
    EXPECT_EQ(std::vector<KUINT8>(b.begin() + 36, b.begin() + 40), (std::vector<KUINT8>{0x3F, 0xC0, 0, 0}));
}

TEST(PduCodec, TerrainPagesKeepEveryField)
{
    // The arguments are columns, then rows. Unequal sizes make a swap of the two visible, which a
    // square page would hide.
    auto height = roundTrip<Scaled_Height_Map_PDU>(samples::heightPage(33, 17));
    EXPECT_EQ(height->GetObjectID(), EntityIdentifier(2, 5, 0));
    EXPECT_EQ(height->GetReceivingID(), SimulationIdentifier(65535, 65535));
    EXPECT_EQ(height->GetRequestorID(), SimulationIdentifier(0, 0));
    EXPECT_EQ(height->GetNumberOfRows(), 17);
    EXPECT_EQ(height->GetNumberOfCols(), 33);
    EXPECT_EQ(height->GetNumberOfPoints(), 561);
    EXPECT_EQ(height->GetPduTotal(), 1);
    EXPECT_EQ(height->GetScale(), 0.001f);
    // The corner keeps all 64 bits; the vectors are floats.
    EXPECT_EQ(height->GetSouthWestCorner().GetX(), -2430000.123456789);
    // The literal needs its f suffix: the float nearest to 0.1 differs from the double, and the
    // comparison would fail.
    EXPECT_EQ(height->GetNorthWestVector().GetX(), 0.1f);
    // Building the page a second time works as the reference only while the sample gives the same
    // heights on each call.
    EXPECT_EQ(height->GetHeights(), samples::heightPage(33, 17).GetHeights());

    // The odd sizes exercise the list padding: 15 segment counts take 1 pad byte, and 30 segments
    // with 3 attributes give 90 values and 2 pad bytes.
    const Soil_Attribute_Map_PDU sent = samples::soilPage(5, 3, 2);
    auto soil = roundTrip<Soil_Attribute_Map_PDU>(sent);
    EXPECT_EQ(soil->GetRequestorID(), SimulationIdentifier(4, 9));
    EXPECT_EQ(soil->GetNumAttributes(), 3);
    EXPECT_EQ(soil->GetMaxSegmentMass(), 5000u);
    EXPECT_EQ(soil->GetMaxSegmentLength(), 250u);
    EXPECT_EQ(soil->GetNumSegments(), sent.GetNumSegments());
    EXPECT_EQ(soil->GetSegmentLengths(), sent.GetSegmentLengths());
    EXPECT_EQ(soil->GetAttributeValues(), sent.GetAttributeValues());
    EXPECT_EQ(soil->GetAttributeTypes(), sent.GetAttributeTypes());
}

// The page size the terrain uses (17 x 17 posts, 4 segments a post) fits one PDU; the largest square
// height page that fits is 63 x 63.
TEST(PduCodec, TerrainPageSizesAgainstTheDatagramLimit)
{
    EXPECT_LE(samples::heightPage(17, 17).Encode().GetBufferSize(), MAX_PDU_SIZE);
    EXPECT_LE(samples::soilPage(17, 17, 4).Encode().GetBufferSize(), MAX_PDU_SIZE);
    // 3969 heights take 7938 bytes; with 92 fixed and 2 padding bytes that is 8032, under the
    // limit of 8192. One more post a side gives 8284.
    EXPECT_LE(samples::heightPage(63, 63).Encode().GetBufferSize(), MAX_PDU_SIZE);
    EXPECT_GT(samples::heightPage(64, 64).Encode().GetBufferSize(), MAX_PDU_SIZE);
}

TEST(PduCodec, EnvironmentRecordsDecodeToTheirClasses)
{
    // A copy of the sample, which already holds a geometry and an atmospheric record. The four
    // added below bring the count to six, and the decoder must keep their order.
    Environmental_Process_PDU pdu = samples::environmentalProcess();
    pdu.AddEnvironmentRecord(std::make_shared<EnvironmentStateCelestialRecord>(6, 21, 12, 30));
    pdu.AddEnvironmentRecord(std::make_shared<EnvironmentStateWindRecord>(5.5f, 270.0f, 9.0f));
    pdu.AddEnvironmentRecord(std::make_shared<EnvironmentStatePrecipitationRecord>(1, 2, 3, 4, 2.5f));
    pdu.AddEnvironmentRecord(std::make_shared<EnvironmentStateGroundFogRecord>(1, 0.5f, 30.0f));
    auto back = roundTrip<Environmental_Process_PDU>(pdu);
    EXPECT_TRUE(back->IsOn());
    EXPECT_FALSE(back->IsLast());
    // 65535 is the largest value of the 16-bit field, so a signed or narrower read would show.
    EXPECT_EQ(back->GetSequenceNumber(), 65535);
    const auto& r = back->GetEnvironmentRecords();
    ASSERT_EQ(r.size(), 6u);
    // The records come back through base pointers, so the casts prove that the decoder built the
    // right class for each record type.
    EXPECT_NE(dynamic_cast<UniformGeometryRecord*>(r[0].get()), nullptr);
    EXPECT_EQ(r[0]->GetIndex(), 0);
    auto* atmosphere = dynamic_cast<EnvironmentStateAtmosphericRecord*>(r[1].get());
    // ASSERT stops before a null pointer from a failed cast is dereferenced. The casts below
    // follow the same pattern.
    ASSERT_NE(atmosphere, nullptr);
    EXPECT_EQ(atmosphere->GetPressure(), 1013.25f);
    EXPECT_EQ(atmosphere->GetCloudCover(), 2);
    auto* celestial = dynamic_cast<EnvironmentStateCelestialRecord*>(r[2].get());
    ASSERT_NE(celestial, nullptr);
    EXPECT_EQ(celestial->GetMinute(), 30);
    auto* wind = dynamic_cast<EnvironmentStateWindRecord*>(r[3].get());
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(wind->GetDirection(), 270.0f);
    auto* rain = dynamic_cast<EnvironmentStatePrecipitationRecord*>(r[4].get());
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->GetRate(), 2.5f);
    auto* fog = dynamic_cast<EnvironmentStateGroundFogRecord*>(r[5].get());
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->GetHeight(), 30.0f);
}

TEST(PduCodec, DatumsAndResponses)
{
    auto comment = roundTrip<Comment_PDU>(samples::comment());
    ASSERT_EQ(comment->GetDatums().GetVariableDatums().size(), 1u);
    EXPECT_EQ(comment->GetDatums().GetVariableDatums()[0].GetDatumID(), 43100u);
    // The 17 characters are padded to 24 bytes on the wire. The string must end at the stated
    // length, without the padding.
    EXPECT_EQ(comment->GetDatums().GetVariableDatums()[0].GetDatumValueAsString(), "flight 12 changed");

    auto report = roundTrip<Event_Report_R_PDU>(samples::eventReportR());
    EXPECT_EQ(report->GetEventType(), 31u);
    EXPECT_EQ(report->GetReceivingEntityID(), EntityIdentifier(3, 65535, 0));

    // A response answers its request: ids swapped, request id and exercise kept.
    const Action_Response_PDU response(samples::actionRequest(), ENUMS::Complete);
    EXPECT_EQ(response.GetOriginatingEntityID(), EntityIdentifier(3, 7, 9000));
    EXPECT_EQ(response.GetReceivingEntityID(), EntityIdentifier(4, 9, 1));
    EXPECT_EQ(response.GetRequestID(), 77u);
    EXPECT_EQ(response.GetRequestStatus(), ENUMS::Complete);
    EXPECT_EQ(response.GetExerciseID(), 44);
}

// Standard types without a class of their own (Entity State Update, 67) pass through as raw bodies.
TEST(PduCodec, OtherStandardTypesDecodeAsGeneric)
{
    Generic_PDU update(ENUMS::Entity_State_Update_PDU_Type, 1);
    // A filler body with no meaning as fields. It has to come back unchanged, which shows that the
    // factory does not interpret it.
    update.SetBody(std::vector<KUINT8>(60, 0xAB));
    auto back = roundTrip<Generic_PDU>(update);
    EXPECT_EQ(back->GetPDUType(), 67);
    EXPECT_EQ(back->GetBody(), update.GetBody());
}

// The count is the time past the current UTC hour in units of 3600/2^31 s, taken between two readings of
// the clock; an hour that turns between them is read again.
TEST(PduCodec, TimeStampFromTheClockIsTheTimePastTheHour)
{
    // Gives the present time past the hour in time stamp units, worked out apart from the class
    // under test. The Unix epoch began on a full hour, so the remainder by 3,600,000,000
    // microseconds is the time past the hour. Half an hour, 1800 s, gives 2^30 = 1073741824 units.
    const auto unitsNow = []
    {
        using namespace std::chrono;
        const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        return double(micros % 3600000000LL) / 1e6 * (2147483648.0 / 3600.0);
    };
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const double before = unitsNow();
        TimeStamp t;
        t.CalculateTimeStamp();
        const double after = unitsNow();
        // The value falls back to near zero when the hour turns, so a later reading below the
        // earlier one makes the bounds useless.
        if (after < before)
            continue;
        EXPECT_EQ(t.GetTimeStampType(), ENUMS::AbsoluteTime);
        // The count is a whole number and may lie up to one unit below the exact reading, hence
        // the floor on the lower bound only.
        EXPECT_GE(double(t.GetTime()), std::floor(before));
        EXPECT_LE(double(t.GetTime()), after);
        KDataStream stream;
        t.Encode(stream);
        // Reads the encoded word back raw, so the shift is checked without relying on the class's
        // own Decode.
        KUINT32 raw = 0;
        stream >> raw;
        EXPECT_EQ(raw, (t.GetTime() << 1) | 1u) << "count in bits 31 to 1, absolute in bit 0";
        return;
    }
    // Reached only if the hour turned in three attempts running, which points to a faulty clock.
    FAIL() << "the hour kept turning";
}

} // namespace
