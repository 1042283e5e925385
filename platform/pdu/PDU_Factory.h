// Turns received bytes into the PDU object of their type.
#pragma once

#include "platform/pdu/Header.h"

#include <memory>

namespace KDIS
{
namespace UTILS
{

class PDU_Factory
{
public:
    // Decodes the one PDU that fills the stream from its read position to its end. The classes of this
    // library decode in full; other type numbers IEEE 1278.1 assigns (1 to 72) become a Generic_PDU.
    // Throws a KException, having read nothing past the stream, for fewer than 12 bytes, a length field
    // other than the bytes there, an unknown type, or a body that does not match its counts.
    std::unique_ptr<PDU::Header> Decode(KDataStream& stream) const;
    std::unique_ptr<PDU::Header> Decode(const KOCTET* data, std::size_t length) const;
};

} // namespace UTILS
} // namespace KDIS
