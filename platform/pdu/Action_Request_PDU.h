// Action Request (type 16, family 5): 40 bytes plus datums.
#pragma once

#include "platform/pdu/Simulation_Management_Header.h"

namespace KDIS
{
namespace PDU
{

class Action_Request_PDU : public Simulation_Management_Header
{
public:
    Action_Request_PDU();
    KUINT32 GetRequestID() const { return requestID; }
    void SetRequestID(KUINT32 id) { requestID = id; }
    // Returned as a plain number, as a received value need not match an ActionID enumerator,
    // though the setter takes only that type.
    KUINT32 GetActionID() const { return actionID; }
    void SetActionID(DATA_TYPE::ENUMS::ActionID id) { actionID = id; }
    // Hands out the member itself, so changes made through the reference change this PDU.
    DatumRecords& GetDatums() { return datums; }
    const DatumRecords& GetDatums() const { return datums; }

protected:
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    // Both ids are 0 until set or decoded.
    KUINT32 requestID = 0;
    KUINT32 actionID = 0;
    DatumRecords datums;
};

} // namespace PDU
} // namespace KDIS
