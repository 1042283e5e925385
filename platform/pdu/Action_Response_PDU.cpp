#include "platform/pdu/Action_Response_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Action_Response_PDU::Action_Response_PDU()
    : Simulation_Management_Header(Action_Response_PDU_Type, Simulation_Management)
{
}

void Action_Response_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    stream << requestID << requestStatus;
    datums.Encode(stream);
}

void Action_Response_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    stream >> requestID >> requestStatus;
    datums.Decode(stream);
}

Action_Response_PDU::Action_Response_PDU(const Action_Request_PDU& request, RequestStatus status)
    : Action_Response_PDU()
{
    originatingID = request.GetReceivingEntityID();
    receivingID = request.GetOriginatingEntityID();
    exerciseID = request.GetExerciseID();
    protocolVersion = request.GetProtocolVersion();
    requestID = request.GetRequestID();
    requestStatus = status;
}

} // namespace PDU
} // namespace KDIS
