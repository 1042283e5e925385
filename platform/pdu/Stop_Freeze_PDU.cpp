/*
 * Writes and reads the body as ids, real-world time, reason, frozen behavior, padding and request
 * id.
 */
#include "platform/pdu/Stop_Freeze_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Stop_Freeze_PDU::Stop_Freeze_PDU() : Simulation_Management_Header(Stop_Freeze_PDU_Type, Simulation_Management)
{
}

void Stop_Freeze_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    realWorldTime.Encode(stream);
    // The cast fixes the padding at two bytes; a plain 0 would be written as an int.
    stream << reason << frozenBehavior << KUINT16(0) << requestID;
}

void Stop_Freeze_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    // Read only to move past the padding; its value is dropped, whatever it is.
    KUINT16 padding;
    realWorldTime.Decode(stream);
    stream >> reason >> frozenBehavior >> padding >> requestID;
}

} // namespace PDU
} // namespace KDIS
