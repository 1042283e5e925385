/*
 * Implements the byte buffer behind encoding and decoding: writes append at the end while reads
 * advance a separate position, so writing leaves the read position alone. Whether values need byte
 * swapping is settled once, at construction. Raw reads and skips pass through require before they
 * touch the bytes, so a refused one changes nothing.
 */
#include "platform/pdu/KDataStream.h"

#include <string>

namespace KDIS
{
namespace
{
bool hostIsLittleEndian()
{
    const KUINT16 probe = 1;
    KUINT8 first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

bool mustSwap(Endian endian)
{
    // On a little-endian host a Big_Endian stream gives false != true, so values are swapped; a
    // Little_Endian one gives true != true and they are copied as they stand.
    return (endian == Little_Endian) != hostIsLittleEndian();
}
} // namespace

KDataStream::KDataStream(Endian endian) : endian(endian), swapBytes(mustSwap(endian)) {}

KDataStream::KDataStream(const KOCTET* data, std::size_t length, Endian endian)
    : endian(endian), swapBytes(mustSwap(endian))
{
    CopyFromBuffer(data, length);
}

void KDataStream::SetCurrentReadPosition(std::size_t pos)
{
    // A position equal to the size is allowed and means everything has been read. Keeping readPos
    // within the size is what stops buffer.size() - readPos from wrapping in require and
    // GetBytesRemaining.
    if (pos > buffer.size())
        throw KException("read position " + std::to_string(pos) + " past the end of a stream of " +
                         std::to_string(buffer.size()) + " bytes");
    readPos = pos;
}

void KDataStream::CopyIntoBuffer(KOCTET* dest, std::size_t destSize, std::size_t writePos) const
{
    // The position is tested first because destSize - writePos is unsigned: position 10 in an
    // 8-byte buffer would otherwise wrap to an enormous amount of room.
    if (writePos > destSize || buffer.size() > destSize - writePos)
        throw KException("stream of " + std::to_string(buffer.size()) +
                         " bytes does not fit into a buffer of " + std::to_string(destSize) +
                         " bytes at position " + std::to_string(writePos));
    if (!buffer.empty())
        std::memcpy(dest + writePos, buffer.data(), buffer.size());
}

void KDataStream::CopyFromBuffer(const KOCTET* data, std::size_t length)
{
    const auto* bytes = reinterpret_cast<const KUINT8*>(data);
    buffer.insert(buffer.end(), bytes, bytes + length);
}

void KDataStream::Clear()
{
    // Both are reset together; a read position left behind would exceed the new size of zero.
    buffer.clear();
    readPos = 0;
}

void KDataStream::WriteBytes(const KUINT8* data, std::size_t length)
{
    buffer.insert(buffer.end(), data, data + length);
}

void KDataStream::WritePadding(std::size_t count)
{
    buffer.insert(buffer.end(), count, 0);
}

void KDataStream::ReadBytes(KUINT8* data, std::size_t length)
{
    require(length);
    std::memcpy(data, buffer.data() + readPos, length);
    readPos += length;
}

std::vector<KUINT8> KDataStream::ReadBytes(std::size_t length)
{
    require(length);
    std::vector<KUINT8> out(buffer.begin() + readPos, buffer.begin() + readPos + length);
    readPos += length;
    return out;
}

void KDataStream::SkipBytes(std::size_t count)
{
    require(count);
    readPos += count;
}

void KDataStream::OverwriteUINT16(std::size_t pos, KUINT16 value)
{
    if (pos > buffer.size() || buffer.size() - pos < 2)
        throw KException("overwrite past the end of the stream");
    store(buffer.data() + pos, value);
}

void KDataStream::require(std::size_t count) const
{
    // Compares with what is left instead of adding count to readPos, since that sum could wrap for
    // a huge count and pass.
    if (count > buffer.size() - readPos)
        throw KException("read of " + std::to_string(count) + " bytes past the end of the data (" +
                         std::to_string(buffer.size() - readPos) + " left)");
}

} // namespace KDIS
