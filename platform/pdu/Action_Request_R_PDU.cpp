/*
 * Writes the reliability value, three zero bytes of padding, then the request and action ids;
 * decoding reads in the same order and drops the padding, whatever it holds.
 */
#include "platform/pdu/Action_Request_R_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Action_Request_R_PDU::Action_Request_R_PDU()
    : Simulation_Management_Datum_PDU(Action_Request_R_PDU_Type, Simulation_Management_With_Reliability)
{
}

void Action_Request_R_PDU::EncodeFields(KDataStream& stream) const
{
    stream << reliability << KUINT8(0) << KUINT16(0) << requestID << actionID;
}

void Action_Request_R_PDU::DecodeFields(KDataStream& stream)
{
    KUINT8 pad8;
    KUINT16 pad16;
    stream >> reliability >> pad8 >> pad16 >> requestID >> actionID;
}

} // namespace PDU
} // namespace KDIS
