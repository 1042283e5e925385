#include "platform/pdu/Event_Report_R_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Event_Report_R_PDU::Event_Report_R_PDU()
    : Simulation_Management_Header(Event_Report_R_PDU_Type, Simulation_Management_With_Reliability)
{
}

void Event_Report_R_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    stream << eventType << KUINT32(0);
    datums.Encode(stream);
}

void Event_Report_R_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    KUINT32 padding;
    stream >> eventType >> padding;
    datums.Decode(stream);
}

} // namespace PDU
} // namespace KDIS
