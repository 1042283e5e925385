/*
 * Writes and reads the body as ids, real-world time, simulation time and request id, in the same
 * order both ways.
 */
#include "platform/pdu/Start_Resume_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Start_Resume_PDU::Start_Resume_PDU()
    : Simulation_Management_Header(Start_Resume_PDU_Type, Simulation_Management)
{
}

void Start_Resume_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    realWorldTime.Encode(stream);
    simulationTime.Encode(stream);
    stream << requestID;
}

// The layout has no variable part, so the body length is not needed to find where a field ends.
void Start_Resume_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    realWorldTime.Decode(stream);
    simulationTime.Decode(stream);
    stream >> requestID;
}

} // namespace PDU
} // namespace KDIS
