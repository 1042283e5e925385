/*
 * Writes the request id and then the action id, and reads them back in that order; the two must
 * stay in step, as values are told apart only by position.
 */
#include "platform/pdu/Action_Request_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Action_Request_PDU::Action_Request_PDU()
    : Simulation_Management_Datum_PDU(Action_Request_PDU_Type, Simulation_Management)
{
}

void Action_Request_PDU::EncodeFields(KDataStream& stream) const
{
    stream << requestID << actionID;
}

void Action_Request_PDU::DecodeFields(KDataStream& stream)
{
    stream >> requestID >> actionID;
}

} // namespace PDU
} // namespace KDIS
