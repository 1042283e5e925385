// Start/Resume (type 13, family 5): 44 bytes.
#pragma once

#include "platform/pdu/Simulation_Management_Header.h"

namespace KDIS
{
namespace PDU
{

// Adds two clock times and a request id to the entity ids. The 44 bytes are the 12-byte header,
// two ids of 6, two clock times of 8 and the 4-byte request id.
class Start_Resume_PDU : public Simulation_Management_Header
{
public:
    Start_Resume_PDU();
    const DATA_TYPE::ClockTime& GetRealWorldTime() const { return realWorldTime; }
    void SetRealWorldTime(const DATA_TYPE::ClockTime& t) { realWorldTime = t; }
    const DATA_TYPE::ClockTime& GetSimulationTime() const { return simulationTime; }
    void SetSimulationTime(const DATA_TYPE::ClockTime& t) { simulationTime = t; }
    KUINT32 GetRequestID() const { return requestID; }
    void SetRequestID(KUINT32 id) { requestID = id; }

protected:
    // Protected because callers use Encode and Decode of Header, which deal with the header and
    // length field around the body.
    void EncodeBody(KDataStream& stream) const override;
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override;

private:
    DATA_TYPE::ClockTime realWorldTime;
    DATA_TYPE::ClockTime simulationTime;
    KUINT32 requestID = 0;
};

} // namespace PDU
} // namespace KDIS
