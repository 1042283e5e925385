/*
 * Fixes the PDU type and family; the class adds no fields.
 */
#include "platform/pdu/Comment_PDU.h"

namespace KDIS
{
namespace PDU
{
using namespace DATA_TYPE::ENUMS;

Comment_PDU::Comment_PDU() : Simulation_Management_Datum_PDU(Comment_PDU_Type, Simulation_Management) {}

} // namespace PDU
} // namespace KDIS
