// Base of the simulation-management PDUs that end in a datum list.
#pragma once

#include "platform/pdu/Simulation_Management_Header.h"

namespace KDIS
{
namespace PDU
{

// The body is the entity ids, the PDU's own fields, then the datum list.
class Simulation_Management_Datum_PDU : public Simulation_Management_Header
{
public:
    DatumRecords& GetDatums() { return datums; }
    const DatumRecords& GetDatums() const { return datums; }

protected:
    using Simulation_Management_Header::Simulation_Management_Header;

    // The fields between the receiving entity and the datum list; none by default.
    virtual void EncodeFields(KDataStream&) const {}
    virtual void DecodeFields(KDataStream&) {}

    void EncodeBody(KDataStream& stream) const final;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) final;

private:
    DatumRecords datums;
};

} // namespace PDU
} // namespace KDIS
