// Action Request-R (type 56, family 10): 44 bytes plus datums.
#pragma once

#include "platform/pdu/Simulation_Management_Datum_PDU.h"

namespace KDIS
{
namespace PDU
{

// Holds the three fields of the request and overrides the base class's encode and decode hooks for
// them. The setters take enumerations but the fields are plain integers, so a decoded number that
// matches no enumerator is still kept and returned by the getters.
class Action_Request_R_PDU : public Simulation_Management_Datum_PDU
{
public:
    Action_Request_R_PDU();
    KUINT8 GetRequiredReliabilityService() const { return reliability; }
    void SetRequiredReliabilityService(DATA_TYPE::ENUMS::RequiredReliabilityService r) { reliability = r; }
    KUINT32 GetRequestID() const { return requestID; }
    void SetRequestID(KUINT32 id) { requestID = id; }
    KUINT32 GetActionID() const { return actionID; }
    void SetActionID(DATA_TYPE::ENUMS::ActionID id) { actionID = id; }

protected:
    void EncodeFields(KDataStream& stream) const override;
    void DecodeFields(KDataStream& stream) override;

private:
    KUINT8 reliability = 0;
    KUINT32 requestID = 0;
    KUINT32 actionID = 0;
};

} // namespace PDU
} // namespace KDIS
