// Base of the simulation-management PDUs: originating and receiving entity after the header, and the
// fixed/variable datum lists several of them carry.
#pragma once

#include "platform/pdu/Header.h"

#include <vector>

namespace KDIS
{
namespace PDU
{

// Number of fixed datums and of variable datums (u32 each), then the datums.
class DatumRecords
{
public:
    const std::vector<DATA_TYPE::FixedDatum>& GetFixedDatums() const { return fixed; }
    const std::vector<DATA_TYPE::VariableDatum>& GetVariableDatums() const { return variable; }
    void AddFixedDatum(const DATA_TYPE::FixedDatum& d) { fixed.push_back(d); }
    void AddVariableDatum(const DATA_TYPE::VariableDatum& d) { variable.push_back(d); }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    std::vector<DATA_TYPE::FixedDatum> fixed;
    std::vector<DATA_TYPE::VariableDatum> variable;
};

class Simulation_Management_Header : public Header
{
public:
    const DATA_TYPE::EntityIdentifier& GetOriginatingEntityID() const { return originatingID; }
    void SetOriginatingEntityID(const DATA_TYPE::EntityIdentifier& id) { originatingID = id; }
    const DATA_TYPE::EntityIdentifier& GetReceivingEntityID() const { return receivingID; }
    void SetReceivingEntityID(const DATA_TYPE::EntityIdentifier& id) { receivingID = id; }

protected:
    Simulation_Management_Header(KUINT8 type, KUINT8 family) : Header(type, family) {}

    void EncodeIDs(KDataStream& stream) const;
    void DecodeIDs(KDataStream& stream);

    DATA_TYPE::EntityIdentifier originatingID;
    DATA_TYPE::EntityIdentifier receivingID;
};

} // namespace PDU
} // namespace KDIS
