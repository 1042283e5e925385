// The PDU builders of the DIS endpoint and the one send path they share.
#include "dis/DISInterface.h"

#include "logging/Logger.h"
#include "platform/pdu/Action_Request_R_PDU.h"
#include "platform/pdu/Action_Response_PDU.h"
#include "platform/pdu/Comment_PDU.h"
#include "platform/pdu/Detonation_PDU.h"
#include "platform/pdu/Environmental_Process_PDU.h"
#include "platform/pdu/Event_Report_R_PDU.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "platform/pdu/Start_Resume_PDU.h"
#include "platform/pdu/Stop_Freeze_PDU.h"

#include <cmath>
#include <ctime>

namespace quorvis
{
namespace dis
{
QUORVIS_LOG_CATEGORY(senderCategory, "dis");

using namespace KDIS::DATA_TYPE;
using namespace KDIS::PDU;

namespace
{
// Keeps the low 16 bits, the width of DIS identifier fields: 70000 becomes 4464 and -1 becomes
// 65535.
KDIS::KUINT16 low16(int value)
{
    return KDIS::KUINT16(value & 0xFFFF);
}

WorldCoordinates worldCoordinates(const gmtl::Vec3d& v)
{
    return WorldCoordinates(v[0], v[1], v[2]);
}

// A float keeps about seven digits, which suits offsets but not Earth-centred positions: near
// 6,378,137 m neighbouring floats are 0.5 m apart. Positions therefore go through
// worldCoordinates(), which passes the doubles on.
Vector floatVector(const gmtl::Vec3d& v)
{
    return Vector(float(v[0]), float(v[1]), float(v[2]));
}

// Truncates towards zero and keeps the low 8 bits; values no int can hold give 0.
unsigned char truncatedByte(float value)
{
    // The negated test also catches NaN, for which both comparisons are false; converting NaN or
    // an out-of-range float to int is undefined. In range, 300.7 becomes 300 and then 44, and -1.5
    // becomes -1 and then 255.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return static_cast<unsigned char>(static_cast<int>(value) & 0xFF);
}
} // namespace

EntityIdentifier DISInterface::ownID() const
{
    return EntityIdentifier(low16(siteID), low16(applicationID), low16(entityID));
}

// Splits the current time into whole hours since the system clock's epoch and the time past the
// hour, as a DIS clock time needs. A count of 5 with the absolute flag 1 is packed as 5 * 2 + 1 =
// 11.
ClockTime DISInterface::getRealWorldTime() const
{
    const auto seconds = static_cast<std::uint32_t>(std::time(nullptr) & 0xFFFFFFFF);
    TimeStamp stamp;
    stamp.CalculateTimeStamp();
    // Peers read the time past the hour as a DIS time stamp: the count in bits 31 to 1, bit 0 the
    // absolute flag, as the header carries it.
    return ClockTime(static_cast<KDIS::KINT32>(std::floor(seconds / 3600.0)),
                     (stamp.GetTime() << 1) | KDIS::KUINT32(stamp.GetTimeStampType()));
}

// Encodes into the caller's stream and returns false, after logging, when that fails. The stream
// may then hold a partial or oversized PDU and must not be sent.
bool DISInterface::encode(Header& pdu, KDIS::KDataStream& stream) const
{
    try
    {
        pdu.Encode(stream);
        // The length is known only after encoding, because records, datums and page arrays vary in
        // size.
        if (stream.GetBufferSize() > KDIS::MAX_PDU_SIZE)
            throw KDIS::KException("PDU of " + std::to_string(stream.GetBufferSize()) +
                                   " bytes does not fit into a datagram of " +
                                   std::to_string(KDIS::MAX_PDU_SIZE) + " bytes");
        return true;
    }
    catch (const std::exception& e)
    {
        QUORVIS_LOG(senderCategory, LEVEL_ERROR,
                    "Cannot send PDU of type " << unsigned(pdu.GetPDUType()) << ": " << e.what());
        return false;
    }
}

// Fills the header fields common to the PDUs built here, encodes and sends. Returns 0 when DIS is
// off, there is no socket or the PDU cannot be encoded; otherwise the result of sendto(), which is
// negative on failure. The builders ignore this result.
int DISInterface::sendPDU(Header& pdu)
{
    if (!disMode || !socket)
        return 0;
    // The exercise field has 8 bits, so 257 goes out as 1. Header fields have to be set before
    // encode(), which writes them into the stream; an exercise, version or time stamp set earlier
    // by a builder is overwritten.
    pdu.SetExerciseID(KDIS::KUINT8(exerciseID & 0xFF));
    pdu.SetProtocolVersion(KDIS::KUINT8(version));
    TimeStamp stamp;
    stamp.CalculateTimeStamp();
    pdu.SetTimeStamp(stamp);
    // Each sender encodes into its own stream: no lock, several threads may send at once.
    KDIS::KDataStream stream(KDIS::Big_Endian);
    if (!encode(pdu, stream))
        return 0;
    return socket->sendto(stream.GetBuffer().data(), int(stream.GetBufferSize()), 0, &sendAddress);
}

// Sets only the identifier and the force; the rest of the PDU keeps its constructor's defaults.
void DISInterface::sendEntityStatePDU()
{
    Entity_State_PDU pdu;
    pdu.SetEntityIdentifier(ownID());
    pdu.SetForceID(ENUMS::Friendly);
    sendPDU(pdu);
}

void DISInterface::sendActionRequestRPDU(ENUMS::ActionID actionID)
{
    Action_Request_R_PDU pdu;
    pdu.SetOriginatingEntityID(ownID());
    pdu.SetReceivingEntityID(EntityIdentifier(low16(siteID), 0, 0));
    // The action number doubles as the request number, so repeated requests for one action carry
    // the same request ID, unlike the start and stop PDUs, which draw on a counter.
    pdu.SetRequestID(actionID);
    pdu.SetActionID(actionID);
    pdu.SetRequiredReliabilityService(ENUMS::Acknowledged);
    sendPDU(pdu);
}

void DISInterface::sendActionResponsePDU(const Action_Request_PDU& request, ENUMS::RequestStatus status)
{
    Action_Response_PDU pdu(request, status);
    pdu.SetOriginatingEntityID(ownID());
    // The answer goes back to whoever sent the request, overriding any receiver the constructor
    // derived from it.
    pdu.SetReceivingEntityID(request.GetOriginatingEntityID());
    sendPDU(pdu);
}

// The common end of the weather senders below: each wraps its values in one state record and
// passes it here. Outside soil server mode the call is logged as a warning, but the PDU is still
// sent.
void DISInterface::sendEnvironmentalProcessPDU(const EnvironmentRecordPtr& state)
{
    if (!soilServerMode)
        QUORVIS_LOG(senderCategory, LEVEL_WARN, "Non-SoilServer sending Environmental_Process_PDU");
    Environmental_Process_PDU pdu(ownID(), EnvironmentType());
    pdu.SetEnvironmentStatus(false, true);
    pdu.SetSequenceNumber(65535);
    // The geometry record precedes the state record, and AddEnvironmentRecord() is called in that
    // order for every update.
    pdu.AddEnvironmentRecord(std::make_shared<UniformGeometryRecord>(0));
    pdu.AddEnvironmentRecord(state);
    sendPDU(pdu);
}

// Cloud cover is cut to a whole byte without scaling: 75.9 goes out as 75 and 0.75 as 0.
void DISInterface::sendAtmosphericUpdate(float temperature, float pressure, float humidity, float cloudCover)
{
    sendEnvironmentalProcessPDU(std::make_shared<EnvironmentStateAtmosphericRecord>(
        temperature, pressure, humidity, truncatedByte(cloudCover)));
}

void DISInterface::sendCelestialUpdate(unsigned char month, unsigned char day, unsigned char hour,
                                       unsigned char minute)
{
    sendEnvironmentalProcessPDU(std::make_shared<EnvironmentStateCelestialRecord>(month, day, hour, minute));
}

void DISInterface::sendWindUpdate(float speed, float direction, float gust)
{
    sendEnvironmentalProcessPDU(std::make_shared<EnvironmentStateWindRecord>(speed, direction, gust));
}

void DISInterface::sendPrecipitationUpdate(unsigned char type, unsigned char intensity,
                                           unsigned char coverage, unsigned char duration, float rate)
{
    sendEnvironmentalProcessPDU(
        std::make_shared<EnvironmentStatePrecipitationRecord>(type, intensity, coverage, duration, rate));
}

void DISInterface::sendGroundFogUpdate(unsigned char type, float density, float height)
{
    sendEnvironmentalProcessPDU(std::make_shared<EnvironmentStateGroundFogRecord>(type, density, height));
}

void DISInterface::sendDetonation(const gmtl::Vec3d& position, const EntityType& munition,
                                  ENUMS::WarheadType warhead)
{
    // One identifier with entity number 0 serves as firer, target, munition and event: the
    // detonation names this station but no particular entity.
    const EntityIdentifier id(low16(siteID), low16(applicationID), 0);
    Detonation_PDU pdu;
    pdu.SetFiringEntityID(id);
    pdu.SetTargetEntityID(id);
    pdu.SetMunitionID(id);
    pdu.SetEventID(id);
    pdu.SetLocationInWorldCoords(worldCoordinates(position));
    pdu.SetBurstDescriptor(BurstDescriptor(munition, warhead, ENUMS::ContactInstant, 1, 0));
    pdu.SetDetonationResult(ENUMS::GroundImpact);
    sendPDU(pdu);
}

// The shorter overloads fill in the endpoint's current munition type, and below also its current
// warhead type, as they stand at the time of the call.
void DISInterface::sendDetonation(const gmtl::Vec3d& position, ENUMS::WarheadType warhead)
{
    sendDetonation(position, currentMunitionType, warhead);
}

void DISInterface::sendDetonation(const gmtl::Vec3d& position)
{
    sendDetonation(position, currentMunitionType, currentWarheadType);
}

void DISInterface::sendEventReportRPDU(ENUMS::EventType eventType, bool toAll, unsigned short application)
{
    Event_Report_R_PDU pdu;
    pdu.SetOriginatingEntityID(ownID());
    // With toAll the application argument is ignored and 65535, the DIS number for all
    // applications, is used; the site stays this station's own.
    pdu.SetReceivingEntityID(EntityIdentifier(low16(siteID), toAll ? 65535 : application, 0));
    pdu.SetEventType(eventType);
    sendPDU(pdu);
}

// Sends by itself instead of through sendPDU() and so does not consult disMode. The result is
// false when encoding or sending fails; with no socket it is true once the PDU has been encoded,
// so true does not prove that a datagram left.
bool DISInterface::sendFltChanged(const std::string& text)
{
    QUORVIS_LOG(senderCategory, LEVEL_INFO, "Sending flight changed PDU");
    Comment_PDU pdu;
    pdu.SetOriginatingEntityID(ownID());
    pdu.SetReceivingEntityID(ownID());
    pdu.GetDatums().AddVariableDatum(VariableDatum(43100, text));
    // Set here because sendPDU(), which otherwise fills in the exercise, is bypassed.
    pdu.SetExerciseID(KDIS::KUINT8(exerciseID & 0xFF));
    KDIS::KDataStream stream(KDIS::Big_Endian);
    if (!encode(pdu, stream))
        return false;
    if (!socket)
        return true;
    return socket->sendto(stream.GetBuffer().data(), int(stream.GetBufferSize()), 0, &sendAddress) >= 0;
}

void DISInterface::sendStartResumePDU(unsigned int a, unsigned int b, unsigned int c, int hour)
{
    if (!soilServerMode)
        QUORVIS_LOG(senderCategory, LEVEL_WARN, "Non-SoilServer sending Start_Resume_PDU");
    Start_Resume_PDU pdu;
    pdu.SetOriginatingEntityID(ownID());
    pdu.SetReceivingEntityID(EntityIdentifier(low16(siteID), 65535, 0));
    pdu.SetRealWorldTime(getRealWorldTime());
    // The factor 2 moves the count into bits 31 to 1 and leaves bit 0, the absolute flag, clear.
    // Arguments 1, 2 and 3 give ((1 * 60 + 2) * 60 + 3) * 2 = 7446. The hour is passed on
    // unchanged.
    pdu.SetSimulationTime(ClockTime(hour, ((a * 60u + b) * 60u + c) * 2u));
    // The counter is shared with sendStopFreezePDU(), so a start and the stop after it carry
    // different request IDs.
    pdu.SetRequestID(requestID++);
    sendPDU(pdu);
}

void DISInterface::sendStopFreezePDU(ENUMS::StopFreezeReason reason)
{
    Stop_Freeze_PDU pdu;
    pdu.SetOriginatingEntityID(ownID());
    // Addresses all entities of all applications at this site, whereas the start PDU uses entity
    // number 0.
    pdu.SetReceivingEntityID(EntityIdentifier(low16(siteID), 65535, 65535));
    pdu.SetRealWorldTime(getRealWorldTime());
    pdu.SetReason(reason);
    pdu.SetFrozenBehavior(0);
    pdu.SetRequestID(requestID++);
    sendPDU(pdu);
}

void DISInterface::sendStopFreezePDUForRecess()
{
    sendStopFreezePDU(ENUMS::Recess);
}

namespace
{
// Identifiers and page fields the two page PDUs share. False when a page for one station has no station.
bool addressPage(Terrain_Page_PDU& pdu, int siteID, int applicationID, unsigned int columns,
                 unsigned int rows, const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
                 const gmtl::Vec3d& southEast, const EntityIdentifier* requester, bool toAll,
                 bool setRequestor)
{
    // The object is identified by site and application alone; its remaining number keeps the
    // default.
    EntityIdentifier object;
    object.SetApplicationID(low16(applicationID));
    object.SetSiteID(low16(siteID));
    pdu.SetObjectID(object);
    // A page for everyone needs no requester, and setRequestor then has no effect: the requestor
    // field is written only for a page to one station.
    if (toAll)
        pdu.SetReceivingID(SimulationIdentifier(65535, 65535));
    else
    {
        if (!requester)
        {
            QUORVIS_LOG(senderCategory, LEVEL_ERROR,
                        "A terrain page for one station needs that station's id");
            // The PDU is only partly filled at this point; both callers return on false without
            // sending it.
            return false;
        }
        const SimulationIdentifier station(requester->GetSiteID(), requester->GetApplicationID());
        pdu.SetReceivingID(station);
        if (setRequestor)
            pdu.SetRequestorID(station);
    }
    // A page always travels whole, as number 0 of 1. One too large for a datagram is not split but
    // rejected in encode().
    pdu.SetPduNumber(0);
    pdu.SetPduTotal(1);
    pdu.SetNumberOfRows(KDIS::KUINT16(rows));
    pdu.SetNumberOfCols(KDIS::KUINT16(columns));
    // The point count is a 16-bit field, so columns * rows must not exceed 65535; 200 by 100 gives
    // 20000.
    pdu.SetNumberOfPoints(KDIS::KUINT16(columns * rows));
    pdu.SetSouthWestCorner(worldCoordinates(southWest));
    pdu.SetNorthWestVector(floatVector(northWest));
    pdu.SetSouthEastVector(floatVector(southEast));
    return true;
}
} // namespace

// Sends one page of terrain heights. Addressing comes first, so a page for one station without a
// requester ends before the heights are copied in, and nothing goes out.
void DISInterface::sendDigUpdate(unsigned int columns, unsigned int rows, float scale,
                                 const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
                                 const gmtl::Vec3d& southEast, const std::vector<unsigned short>& heights,
                                 const EntityIdentifier* requester, bool toAll, bool setRequestor)
{
    QUORVIS_LOG(senderCategory, LEVEL_DEBUG, "Received request to send out a dig update PDU.");
    Scaled_Height_Map_PDU pdu;
    if (!addressPage(pdu, siteID, applicationID, columns, rows, southWest, northWest, southEast, requester,
                     toAll, setRequestor))
        return;
    pdu.SetScale(scale);
    // The heights are passed on as given; the caller has to supply them to match columns and rows.
    pdu.SetHeights(heights);
    sendPDU(pdu);
}

// The soil counterpart of sendDigUpdate(), with the same addressing rules: toAll goes to every
// station, otherwise requester must not be null.
void DISInterface::sendSoilAttributeUpdate(unsigned int columns, unsigned int rows,
                                           unsigned char numAttributes, unsigned int maxSegmentMass,
                                           unsigned int maxSegmentLength, const gmtl::Vec3d& southWest,
                                           const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast,
                                           const std::vector<unsigned char>& numSegments,
                                           const std::vector<unsigned short>& segmentLengths,
                                           const std::vector<unsigned char>& attributeValues,
                                           const std::vector<unsigned char>& attributeTypes,
                                           const EntityIdentifier* requester, bool toAll, bool setRequestor)
{
    QUORVIS_LOG(senderCategory, LEVEL_INFO, "Received request to send out a soil attribute PDU.");
    Soil_Attribute_Map_PDU pdu;
    if (!addressPage(pdu, siteID, applicationID, columns, rows, southWest, northWest, southEast, requester,
                     toAll, setRequestor))
        return;
    pdu.SetNumAttributes(numAttributes);
    pdu.SetMaxSegmentMass(maxSegmentMass);
    pdu.SetMaxSegmentLength(maxSegmentLength);
    // The four arrays describe one page together and are handed over unchanged, so the caller must
    // keep them consistent with each other and with the counts set above.
    pdu.SetNumSegments(numSegments);
    pdu.SetSegmentLengths(segmentLengths);
    pdu.SetAttributeValues(attributeValues);
    pdu.SetAttributeTypes(attributeTypes);
    sendPDU(pdu);
}

} // namespace dis
} // namespace quorvis
