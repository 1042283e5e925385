/*
 * Writes and reads the body of an entity state PDU. The parameter count sits near the front, right
 * after the force ID, while the parameters themselves come last, so both methods carry the count
 * across the fields between. Encoding and decoding must keep one field order.
 */
#include "platform/pdu/Entity_State_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Entity_State_PDU::Entity_State_PDU() : Header(Entity_State_PDU_Type, Entity_Information_Interaction) {}

void Entity_State_PDU::EncodeBody(KDataStream& stream) const
{
    // The list may hold more than a byte can count, so CountOf runs before anything of the body is
    // written.
    const KUINT8 count = DATA_TYPE::ArticulationParameters::CountOf(parameters, "Entity State");
    entityID.Encode(stream);
    stream << forceID << count;
    entityType.Encode(stream);
    altEntityType.Encode(stream);
    linearVelocity.Encode(stream);
    location.Encode(stream);
    orientation.Encode(stream);
    stream << appearance;
    deadReckoning.Encode(stream);
    marking.Encode(stream);
    stream << capabilities;
    DATA_TYPE::ArticulationParameters::EncodeList(stream, parameters);
}

void Entity_State_PDU::DecodeBody(KDataStream& stream, std::size_t bodyLength)
{
    // The body needs 144 - 12 = 132 bytes before any articulation parameter.
    if (bodyLength < FIXED_SIZE - HEADER_SIZE)
        throw KException("Entity State PDU shorter than its fixed part");
    KUINT8 count;
    entityID.Decode(stream);
    stream >> forceID >> count;
    entityType.Decode(stream);
    altEntityType.Decode(stream);
    linearVelocity.Decode(stream);
    location.Decode(stream);
    orientation.Decode(stream);
    stream >> appearance;
    deadReckoning.Decode(stream);
    marking.Decode(stream);
    stream >> capabilities;
    DATA_TYPE::ArticulationParameters::DecodeList(stream, count, parameters);
}

} // namespace PDU
} // namespace KDIS
