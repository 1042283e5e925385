// A standard PDU type this library has no class for: the header and the body's raw bytes, so it can be
// queued, recorded and re-sent unchanged.
#pragma once

#include "platform/pdu/Header.h"

#include <vector>

namespace KDIS
{
namespace PDU
{

class Generic_PDU : public Header
{
public:
    Generic_PDU(KUINT8 type, KUINT8 family) : Header(type, family) {}

    const std::vector<KUINT8>& GetBody() const { return body; }
    void SetBody(const std::vector<KUINT8>& b) { body = b; }

protected:
    void EncodeBody(KDataStream& stream) const override { stream.WriteBytes(body.data(), body.size()); }
    void DecodeBody(KDataStream& stream, std::size_t bodyLength) override
    {
        body = stream.ReadBytes(bodyLength);
    }

private:
    std::vector<KUINT8> body;
};

} // namespace PDU
} // namespace KDIS
