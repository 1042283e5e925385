// libFuzzer target: any bytes given to the PDU factory either decode (and then re-encode to a PDU that
// decodes the same) or are refused with a KException; nothing else may happen.
#include "platform/pdu/PDU_Factory.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KDIS::UTILS::PDU_Factory factory;
    try
    {
        auto pdu = factory.Decode(reinterpret_cast<const KDIS::KOCTET*>(data), size);
        const KDIS::KDataStream again = pdu->Encode();
        if (again.GetBufferSize() != size)
            std::abort();
        KDIS::KDataStream copy = again;
        auto twice = factory.Decode(copy);
        if (twice->Encode().GetBuffer() != again.GetBuffer())
            std::abort();
    }
    catch (const KDIS::KException&)
    {
    }
    return 0;
}
