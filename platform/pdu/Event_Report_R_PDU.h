// Event Report-R (type 61, family 10): 40 bytes plus datums.
#pragma once

#include "platform/pdu/Simulation_Management_Header.h"

namespace KDIS
{
namespace PDU
{

class Event_Report_R_PDU : public Simulation_Management_Header
{
public:
    Event_Report_R_PDU();
    KUINT32 GetEventType() const { return eventType; }
    void SetEventType(DATA_TYPE::ENUMS::EventType t) { eventType = t; }
    DatumRecords& GetDatums() { return datums; }
    const DatumRecords& GetDatums() const { return datums; }

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    KUINT32 eventType = 0;
    DatumRecords datums;
};

} // namespace PDU
} // namespace KDIS
