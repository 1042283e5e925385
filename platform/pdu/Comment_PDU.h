// Comment (type 22, family 5): 32 bytes plus datums.
#pragma once

#include "platform/pdu/Simulation_Management_Header.h"

namespace KDIS
{
namespace PDU
{

class Comment_PDU : public Simulation_Management_Header
{
public:
    Comment_PDU();
    DatumRecords& GetDatums() { return datums; }
    const DatumRecords& GetDatums() const { return datums; }

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    DatumRecords datums;
};

} // namespace PDU
} // namespace KDIS
