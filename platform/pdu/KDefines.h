// Fixed-width types and the DIS enumerations the station uses.
#pragma once

#include <cstdint>

namespace KDIS
{

using KOCTET = char;
using KUINT8 = std::uint8_t;
using KINT8 = std::int8_t;
using KUINT16 = std::uint16_t;
using KINT16 = std::int16_t;
using KUINT32 = std::uint32_t;
using KINT32 = std::int32_t;
using KUINT64 = std::uint64_t;
using KFLOAT32 = float;
using KFLOAT64 = double;

// The largest PDU IEEE 1278.1 allows, and the receive buffer size everywhere.
constexpr std::size_t MAX_PDU_SIZE = 8192;

namespace DATA_TYPE
{
namespace ENUMS
{

enum ProtocolVersion : KUINT8
{
    DIS_PDU_VERSION_6 = 6,
    DIS_PDU_VERSION_7 = 7
};

enum PDUType : KUINT8
{
    Entity_State_PDU_Type = 1,
    Detonation_PDU_Type = 3,
    Start_Resume_PDU_Type = 13,
    Stop_Freeze_PDU_Type = 14,
    Action_Request_PDU_Type = 16,
    Action_Response_PDU_Type = 17,
    Comment_PDU_Type = 22,
    Environmental_Process_PDU_Type = 41,
    Action_Request_R_PDU_Type = 56,
    Event_Report_R_PDU_Type = 61,
    Entity_State_Update_PDU_Type = 67,
    // Highest type number IEEE 1278.1-2012 assigns; others below it decode as generic PDUs.
    Last_Standard_PDU_Type = 72,
    // Ours: numbers no standard dissector gives a meaning to.
    Scaled_Height_Map_PDU_Type = 210,
    Soil_Attribute_Map_PDU_Type = 211
};

enum ProtocolFamily : KUINT8
{
    Other_Family = 0,
    Entity_Information_Interaction = 1,
    Warfare = 2,
    Simulation_Management = 5,
    Synthetic_Environment = 9,
    Simulation_Management_With_Reliability = 10
};

enum ForceID : KUINT8
{
    OtherForce = 0,
    Friendly = 1,
    Opposing = 2,
    Neutral = 3
};

enum WarheadType : KUINT16
{
    OtherWarhead = 0,
    HighExplosive = 1000
};

enum FuseType : KUINT16
{
    OtherFuse = 0,
    Contact = 1000,
    ContactInstant = 1100
};

enum DetonationResult : KUINT8
{
    OtherDetonationResult = 0,
    EntityImpact = 1,
    EntityProximateDetonation = 2,
    GroundImpact = 3
};

enum ActionID : KUINT32
{
    OtherActionID = 0
};

enum RequestStatus : KUINT32
{
    OtherRequestStatus = 0,
    Pending = 1,
    Executing = 2,
    PartiallyComplete = 3,
    Complete = 4
};

enum EventType : KUINT32
{
    OtherEventType = 0
};

enum StopFreezeReason : KUINT8
{
    OtherStopFreezeReason = 0,
    Recess = 1,
    Termination = 2
};

enum RequiredReliabilityService : KUINT8
{
    Acknowledged = 0,
    Unacknowledged = 1
};

enum TimeStampType : KUINT8
{
    RelativeTime = 0,
    AbsoluteTime = 1
};

} // namespace ENUMS
} // namespace DATA_TYPE
} // namespace KDIS
