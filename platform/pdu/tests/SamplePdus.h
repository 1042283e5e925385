// One filled-in PDU of every class, shared by the codec tests and the peer tests.
#pragma once

#include "platform/pdu/Action_Request_PDU.h"
#include "platform/pdu/Action_Request_R_PDU.h"
#include "platform/pdu/Action_Response_PDU.h"
#include "platform/pdu/Comment_PDU.h"
#include "platform/pdu/Detonation_PDU.h"
#include "platform/pdu/Entity_State_PDU.h"
#include "platform/pdu/Environmental_Process_PDU.h"
#include "platform/pdu/Event_Report_R_PDU.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "platform/pdu/Start_Resume_PDU.h"
#include "platform/pdu/Stop_Freeze_PDU.h"

namespace samples
{
using namespace KDIS;
using namespace KDIS::DATA_TYPE;
using namespace KDIS::PDU;

// Takes the common base by reference, so one function serves all the PDU classes here. The fixed
// time stamp, in place of the clock, keeps encodings the same from run to run, which the recording
// tests need when they compare bytes.
inline void stamp(Header& pdu)
{
    pdu.SetExerciseID(44);
    pdu.SetTimeStamp(TimeStamp(ENUMS::AbsoluteTime, 123456));
}

inline Entity_State_PDU entityState()
{
    Entity_State_PDU pdu;
    stamp(pdu);
    pdu.SetEntityIdentifier(EntityIdentifier(3, 7, 9000));
    pdu.SetForceID(ENUMS::Friendly);
    pdu.SetEntityType(EntityType(1, 1, 225, 1, 2, 3, 4));
    // Fractions such as 1.5 and -2.25 are exact in binary, so they can be compared for equality
    // after a round trip. The three components differ, which makes a swapped order visible.
    pdu.SetEntityLinearVelocity(Vector(1.5f, -2.25f, 3.0f));
    pdu.SetEntityLocation(WorldCoordinates(-2430000.125, -4700000.5, 3540000.75));
    pdu.SetEntityOrientation(EulerAngles(0.5f, -0.25f, 0.125f));
    // One bit in each 16-bit half: swapped halves would read 0x00020001.
    pdu.SetEntityAppearance(0x00010002);
    pdu.SetDeadReckoningParameter(DeadReckoningParameter(4, Vector(0.5f, 0.25f, 0.0f), Vector(0, 0, 0.1f)));
    pdu.SetEntityMarking(EntityMarking("DOZER1"));
    pdu.SetEntityCapabilities(0);
    // Two parameters with different values show whether count and order survive. Both values have
    // their set bits in the upper 32, so exchanged halves would show as well.
    pdu.AddArticulationParameter(ArticulationParameters(0, 1, 0, 4107, 0x3F80000000000000ull));
    pdu.AddArticulationParameter(ArticulationParameters(0, 2, 0, 4108, 0x4000000000000000ull));
    return pdu;
}

inline Detonation_PDU detonation()
{
    Detonation_PDU pdu;
    stamp(pdu);
    pdu.SetFiringEntityID(EntityIdentifier(3, 7, 0));
    pdu.SetTargetEntityID(EntityIdentifier(3, 7, 0));
    pdu.SetMunitionID(EntityIdentifier(3, 7, 0));
    pdu.SetEventID(EntityIdentifier(3, 7, 0));
    pdu.SetLocationInWorldCoords(WorldCoordinates(1000.5, 2000.25, 3000.125));
    pdu.SetBurstDescriptor(BurstDescriptor(EntityType(2, 9, 225, 2, 1, 0, 0), ENUMS::HighExplosive,
                                           ENUMS::ContactInstant, 1, 0));
    pdu.SetDetonationResult(ENUMS::GroundImpact);
    return pdu;
}

inline Start_Resume_PDU startResume()
{
    Start_Resume_PDU pdu;
    stamp(pdu);
    pdu.SetOriginatingEntityID(EntityIdentifier(3, 7, 9000));
    pdu.SetReceivingEntityID(EntityIdentifier(3, 65535, 0));
    // The two clock times differ in both of their numbers, so mixing up real-world and simulation
    // time cannot go unnoticed.
    pdu.SetRealWorldTime(ClockTime(493000, 1000));
    pdu.SetSimulationTime(ClockTime(5, 7446));
    pdu.SetRequestID(2);
    return pdu;
}

inline Stop_Freeze_PDU stopFreeze()
{
    Stop_Freeze_PDU pdu;
    stamp(pdu);
    pdu.SetOriginatingEntityID(EntityIdentifier(3, 7, 9000));
    // 65535 is the largest value a 16-bit identifier field can hold.
    pdu.SetReceivingEntityID(EntityIdentifier(3, 65535, 65535));
    pdu.SetRealWorldTime(ClockTime(493000, 2000));
    pdu.SetReason(ENUMS::Recess);
    pdu.SetFrozenBehavior(0);
    pdu.SetRequestID(1);
    return pdu;
}

// Also the starting point of actionResponse, so a change here can change that sample too.
inline Action_Request_PDU actionRequest()
{
    Action_Request_PDU pdu;
    stamp(pdu);
    pdu.SetOriginatingEntityID(EntityIdentifier(4, 9, 1));
    pdu.SetReceivingEntityID(EntityIdentifier(3, 7, 9000));
    pdu.SetRequestID(77);
    pdu.SetActionID(ENUMS::ActionID(5));
    pdu.GetDatums().AddFixedDatum(FixedDatum(100, 200));
    return pdu;
}

inline Action_Response_PDU actionResponse()
{
    Action_Response_PDU pdu(actionRequest(), ENUMS::Complete);
    // Stamped after construction, so that exercise and time are the fixed ones whatever the
    // constructor took from the request.
    stamp(pdu);
    return pdu;
}

inline Action_Request_R_PDU actionRequestR()
{
    Action_Request_R_PDU pdu;
    stamp(pdu);
    pdu.SetOriginatingEntityID(EntityIdentifier(3, 7, 9000));
    pdu.SetReceivingEntityID(EntityIdentifier(3, 0, 0));
    pdu.SetRequiredReliabilityService(ENUMS::Acknowledged);
    pdu.SetRequestID(12);
    pdu.SetActionID(ENUMS::ActionID(12));
    return pdu;
}

inline Event_Report_R_PDU eventReportR()
{
    Event_Report_R_PDU pdu;
    stamp(pdu);
    pdu.SetOriginatingEntityID(EntityIdentifier(3, 7, 9000));
    pdu.SetReceivingEntityID(EntityIdentifier(3, 65535, 0));
    pdu.SetEventType(ENUMS::EventType(31));
    // Six characters, and 17 in the sample of comment: neither is a multiple of 8, so both texts
    // need the padding that DIS puts after variable datums.
    pdu.GetDatums().AddVariableDatum(VariableDatum(500, "decals"));
    return pdu;
}

inline Comment_PDU comment()
{
    Comment_PDU pdu;
    stamp(pdu);
    pdu.SetOriginatingEntityID(EntityIdentifier(3, 7, 9000));
    pdu.SetReceivingEntityID(EntityIdentifier(3, 7, 9000));
    pdu.GetDatums().AddVariableDatum(VariableDatum(43100, "flight 12 changed"));
    return pdu;
}

inline Environmental_Process_PDU environmentalProcess()
{
    Environmental_Process_PDU pdu(EntityIdentifier(3, 7, 9000), EnvironmentType());
    stamp(pdu);
    pdu.SetEnvironmentStatus(false, true);
    // The largest 16-bit number, the last one before a sequence would wrap.
    pdu.SetSequenceNumber(65535);
    // Two records of different classes, so a decoder has to pick the class record by record and
    // keep their order.
    pdu.AddEnvironmentRecord(std::make_shared<UniformGeometryRecord>(0));
    pdu.AddEnvironmentRecord(std::make_shared<EnvironmentStateAtmosphericRecord>(21.5f, 1013.25f, 40.0f, 2));
    return pdu;
}

// The number of points is stored in 16 bits, so cols * rows must stay at or below 65535; 256 by
// 256 would store 0 while the height list held 65536 entries. The square default cannot show
// exchanged rows and columns, so pass unequal numbers to test for that.
inline Scaled_Height_Map_PDU heightPage(KUINT16 cols = 17, KUINT16 rows = 17)
{
    Scaled_Height_Map_PDU pdu;
    stamp(pdu);
    pdu.SetObjectID(EntityIdentifier(2, 5, 0));
    pdu.SetReceivingID(SimulationIdentifier(65535, 65535));
    pdu.SetPduNumber(0);
    pdu.SetPduTotal(1);
    pdu.SetNumberOfRows(rows);
    pdu.SetNumberOfCols(cols);
    pdu.SetNumberOfPoints(KUINT16(cols * rows));
    pdu.SetScale(0.001f);
    // Needs a double: near 2.4 million a float moves in steps of 0.25 and would lose these
    // decimals.
    pdu.SetSouthWestCorner(WorldCoordinates(-2430000.123456789, -4700000.5, 3540000.25));
    // The two edge vectors are slightly turned but still at right angles: 0.1 * 4 + 4 * -0.1 = 0.
    pdu.SetNorthWestVector(Vector(0.1f, 4.0f, 0.0f));
    pdu.SetSouthEastVector(Vector(4.0f, -0.1f, 0.0f));
    std::vector<KUINT16> heights(std::size_t(cols) * rows);
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = KUINT16(i * 7);
    pdu.SetHeights(heights);
    return pdu;
}

inline Soil_Attribute_Map_PDU soilPage(KUINT16 cols = 17, KUINT16 rows = 17, KUINT8 segmentsPerPost = 4)
{
    Soil_Attribute_Map_PDU pdu;
    stamp(pdu);
    pdu.SetObjectID(EntityIdentifier(2, 5, 0));
    pdu.SetRequestorID(SimulationIdentifier(4, 9));
    pdu.SetReceivingID(SimulationIdentifier(4, 9));
    pdu.SetPduTotal(1);
    pdu.SetNumberOfRows(rows);
    pdu.SetNumberOfCols(cols);
    pdu.SetNumberOfPoints(KUINT16(cols * rows));
    pdu.SetNumAttributes(3);
    pdu.SetMaxSegmentMass(5000);
    pdu.SetMaxSegmentLength(250);
    pdu.SetSouthWestCorner(WorldCoordinates(1.0, 2.0, 3.0));
    pdu.SetNorthWestVector(Vector(0, 4, 0));
    pdu.SetSouthEastVector(Vector(4, 0, 0));
    // The array sizes follow from one another: by default 289 posts with 4 segments each make 1156
    // segments, and with 3 attributes each 3468 values. A change to one factor has to reach all of
    // them.
    const std::size_t posts = std::size_t(cols) * rows, segments = posts * segmentsPerPost;
    pdu.SetNumSegments(std::vector<KUINT8>(posts, segmentsPerPost));
    std::vector<KUINT16> lengths(segments);
    for (std::size_t i = 0; i < segments; ++i)
        lengths[i] = KUINT16(i % 250);
    pdu.SetSegmentLengths(lengths);
    // The 3 has to agree with SetNumAttributes and with the number of types listed at the end.
    std::vector<KUINT8> values(segments * 3);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = KUINT8(i);
    pdu.SetAttributeValues(values);
    pdu.SetAttributeTypes({1, 2, 3});
    return pdu;
}

} // namespace samples
