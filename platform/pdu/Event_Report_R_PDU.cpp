/*
 * Adds the event type and four padding bytes to what the datum base class carries; EncodeFields
 * and DecodeFields must agree on those 8 bytes.
 */
#include "platform/pdu/Event_Report_R_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Event_Report_R_PDU::Event_Report_R_PDU()
    : Simulation_Management_Datum_PDU(Event_Report_R_PDU_Type, Simulation_Management_With_Reliability)
{
}

void Event_Report_R_PDU::EncodeFields(KDataStream& stream) const
{
    stream << eventType << KUINT32(0);
}

void Event_Report_R_PDU::DecodeFields(KDataStream& stream)
{
    KUINT32 padding;
    stream >> eventType >> padding;
}

} // namespace PDU
} // namespace KDIS
