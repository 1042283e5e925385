#include "platform/pdu/Comment_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Comment_PDU::Comment_PDU() : Simulation_Management_Header(Comment_PDU_Type, Simulation_Management) {}

void Comment_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    datums.Encode(stream);
}

void Comment_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    datums.Decode(stream);
}

} // namespace PDU
} // namespace KDIS
