#include "platform/pdu/Action_Request_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Action_Request_PDU::Action_Request_PDU()
    : Simulation_Management_Header(Action_Request_PDU_Type, Simulation_Management)
{
}

void Action_Request_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    stream << requestID << actionID;
    datums.Encode(stream);
}

void Action_Request_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    stream >> requestID >> actionID;
    datums.Decode(stream);
}

} // namespace PDU
} // namespace KDIS
