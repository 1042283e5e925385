/*
 * Writes and reads the body of a detonation PDU; both directions walk the same field order, so a
 * field moved in one has to move in the other, and the count read ahead of the list tells
 * DecodeList how many parameters to take.
 */
#include "platform/pdu/Detonation_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Detonation_PDU::Detonation_PDU() : Header(Detonation_PDU_Type, Warfare) {}

void Detonation_PDU::EncodeBody(KDataStream& stream) const
{
    // Counted first so that an oversized list throws before any body field is written.
    const KUINT8 count = DATA_TYPE::ArticulationParameters::CountOf(parameters, "Detonation");
    firingID.Encode(stream);
    targetID.Encode(stream);
    munitionID.Encode(stream);
    eventID.Encode(stream);
    velocity.Encode(stream);
    location.Encode(stream);
    burst.Encode(stream);
    entityLocation.Encode(stream);
    stream << result << count << KUINT16(0);
    DATA_TYPE::ArticulationParameters::EncodeList(stream, parameters);
}

void Detonation_PDU::DecodeBody(KDataStream& stream, std::size_t bodyLength)
{
    // bodyLength excludes the 12-byte header, so at least 104 - 12 = 92 bytes are required.
    if (bodyLength < FIXED_SIZE - HEADER_SIZE)
        throw KException("Detonation PDU shorter than its fixed part");
    KUINT8 count;
    KUINT16 padding;
    firingID.Decode(stream);
    targetID.Decode(stream);
    munitionID.Decode(stream);
    eventID.Decode(stream);
    velocity.Decode(stream);
    location.Decode(stream);
    burst.Decode(stream);
    entityLocation.Decode(stream);
    stream >> result >> count >> padding;
    DATA_TYPE::ArticulationParameters::DecodeList(stream, count, parameters);
}

} // namespace PDU
} // namespace KDIS
