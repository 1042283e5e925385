#include "platform/pdu/Action_Request_R_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Action_Request_R_PDU::Action_Request_R_PDU()
    : Simulation_Management_Header(Action_Request_R_PDU_Type, Simulation_Management_With_Reliability)
{
}

void Action_Request_R_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    stream << reliability << KUINT8(0) << KUINT16(0) << requestID << actionID;
    datums.Encode(stream);
}

void Action_Request_R_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    KUINT8 pad8;
    KUINT16 pad16;
    stream >> reliability >> pad8 >> pad16 >> requestID >> actionID;
    datums.Decode(stream);
}

} // namespace PDU
} // namespace KDIS
