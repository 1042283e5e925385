// Comment (type 22, family 5): 32 bytes plus datums.
#pragma once

#include "platform/pdu/Simulation_Management_Datum_PDU.h"

namespace KDIS
{
namespace PDU
{

class Comment_PDU : public Simulation_Management_Datum_PDU
{
public:
    Comment_PDU();
};

} // namespace PDU
} // namespace KDIS
