// Event Report-R (type 61, family 10): 40 bytes plus datums.
#pragma once

#include "platform/pdu/Simulation_Management_Datum_PDU.h"

namespace KDIS
{
namespace PDU
{

class Event_Report_R_PDU : public Simulation_Management_Datum_PDU
{
public:
    Event_Report_R_PDU();
    KUINT32 GetEventType() const { return eventType; }
    void SetEventType(DATA_TYPE::ENUMS::EventType t) { eventType = t; }

protected:
    void EncodeFields(KDataStream& stream) const override;
    void DecodeFields(KDataStream& stream) override;

private:
    KUINT32 eventType = 0;
};

} // namespace PDU
} // namespace KDIS
