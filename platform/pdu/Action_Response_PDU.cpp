/*
 * Carries the answer to an action request as two 32-bit fields, which must be encoded and decoded
 * in the same order.
 */
#include "platform/pdu/Action_Response_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Action_Response_PDU::Action_Response_PDU()
    : Simulation_Management_Datum_PDU(Action_Response_PDU_Type, Simulation_Management)
{
}

void Action_Response_PDU::EncodeFields(KDataStream& stream) const
{
    stream << requestID << requestStatus;
}

void Action_Response_PDU::DecodeFields(KDataStream& stream)
{
    stream >> requestID >> requestStatus;
}

// Delegating sets the PDU type and family first; the copied ids then address the answer to the
// requester, who can match it by requestID.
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
