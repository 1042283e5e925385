#include "platform/pdu/Detonation_PDU.h"

#include "platform/pdu/DecodeChecks.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Detonation_PDU::Detonation_PDU() : Header(Detonation_PDU_Type, Warfare) {}

void Detonation_PDU::EncodeBody(KDataStream& stream) const
{
    if (parameters.size() > 255)
        throw KException("Detonation PDU with more than 255 articulation parameters");
    firingID.Encode(stream);
    targetID.Encode(stream);
    munitionID.Encode(stream);
    eventID.Encode(stream);
    velocity.Encode(stream);
    location.Encode(stream);
    burst.Encode(stream);
    entityLocation.Encode(stream);
    stream << result << KUINT8(parameters.size()) << KUINT16(0);
    for (const auto& p : parameters)
        p.Encode(stream);
}

void Detonation_PDU::DecodeBody(KDataStream& stream, std::size_t bodyLength)
{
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
    checkCountFits(count, 16, stream, "articulation parameter");
    parameters.assign(count, DATA_TYPE::ArticulationParameters());
    for (auto& p : parameters)
        p.Decode(stream);
}

} // namespace PDU
} // namespace KDIS
