// Action Response (type 17, family 5): 40 bytes plus datums.
#pragma once

#include "platform/pdu/Action_Request_PDU.h"

namespace KDIS
{
namespace PDU
{

class Action_Response_PDU : public Simulation_Management_Datum_PDU
{
public:
    Action_Response_PDU();
    // The answer to a request: its ids swapped, its exercise and request id, and the given status.
    Action_Response_PDU(const Action_Request_PDU& request, DATA_TYPE::ENUMS::RequestStatus status);

    KUINT32 GetRequestID() const { return requestID; }
    void SetRequestID(KUINT32 id) { requestID = id; }
    KUINT32 GetRequestStatus() const { return requestStatus; }
    void SetRequestStatus(DATA_TYPE::ENUMS::RequestStatus s) { requestStatus = s; }

protected:
    void EncodeFields(KDataStream& stream) const override;
    void DecodeFields(KDataStream& stream) override;

private:
    KUINT32 requestID = 0;
    KUINT32 requestStatus = 0;
};

} // namespace PDU
} // namespace KDIS
