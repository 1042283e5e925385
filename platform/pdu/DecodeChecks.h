// Guards shared by the decoders: a count read from the wire must fit the bytes that are really there.
#pragma once

#include "platform/pdu/KDataStream.h"

#include <string>

namespace KDIS
{

inline void checkCountFits(std::size_t count, std::size_t elementSize, const KDataStream& stream,
                           const char* what)
{
    if (elementSize != 0 && count > stream.GetBytesRemaining() / elementSize)
        throw KException(std::string(what) + " count " + std::to_string(count) + " runs past the " +
                         std::to_string(stream.GetBytesRemaining()) + " bytes left");
}

} // namespace KDIS
