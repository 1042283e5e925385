/*
 * Fixes the body order for PDUs with datums: entity ids, then the derived class's fields through
 * its overrides, then the datum lists.
 */
#include "platform/pdu/Simulation_Management_Datum_PDU.h"

namespace KDIS
{
namespace PDU
{

void Simulation_Management_Datum_PDU::EncodeBody(KDataStream& stream) const
{
    EncodeIDs(stream);
    EncodeFields(stream);
    datums.Encode(stream);
}

void Simulation_Management_Datum_PDU::DecodeBody(KDataStream& stream, std::size_t)
{
    DecodeIDs(stream);
    DecodeFields(stream);
    datums.Decode(stream);
}

} // namespace PDU
} // namespace KDIS
