// Stop/Freeze (type 14, family 5): 40 bytes.
#pragma once

#include "platform/pdu/Simulation_Management_Header.h"

namespace KDIS
{
namespace PDU
{

// Adds a real-world time, a reason, a frozen-behavior octet and a request id to the management
// header. The body codecs stay protected, so callers encode and decode through the inherited
// public calls.
class Stop_Freeze_PDU : public Simulation_Management_Header
{
public:
    Stop_Freeze_PDU();
    const DATA_TYPE::ClockTime& GetRealWorldTime() const { return realWorldTime; }
    void SetRealWorldTime(const DATA_TYPE::ClockTime& t) { realWorldTime = t; }
    KUINT8 GetReason() const { return reason; }
    // The enum is narrowed to one octet here, and GetReason hands back that plain number.
    void SetReason(DATA_TYPE::ENUMS::StopFreezeReason r) { reason = r; }
    KUINT8 GetFrozenBehavior() const { return frozenBehavior; }
    void SetFrozenBehavior(KUINT8 b) { frozenBehavior = b; }
    KUINT32 GetRequestID() const { return requestID; }
    void SetRequestID(KUINT32 id) { requestID = id; }

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    DATA_TYPE::ClockTime realWorldTime;
    KUINT8 reason = 0;
    KUINT8 frozenBehavior = 0;
    KUINT32 requestID = 0;
};

} // namespace PDU
} // namespace KDIS
