// A growable byte buffer with typed, endian-aware writes and bounds-checked reads.
#pragma once

#include "platform/pdu/KDefines.h"
#include "platform/pdu/KException.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace KDIS
{

enum Endian
{
    Little_Endian,
    Big_Endian
};

class KDataStream
{
public:
    // An empty stream; DIS uses network (big-endian) order.
    explicit KDataStream(Endian endian = Big_Endian);
    // A stream holding a copy of `length` bytes read from `data`.
    KDataStream(const KOCTET* data, std::size_t length, Endian endian = Big_Endian);

    Endian GetNetWorkEndian() const { return endian; }

    // Bytes held, and bytes not yet read.
    std::size_t GetBufferSize() const { return buffer.size(); }
    std::size_t GetBytesRemaining() const { return buffer.size() - readPos; }
    std::size_t GetCurrentReadPosition() const { return readPos; }
    // Throws when `pos` lies past the end.
    void SetCurrentReadPosition(std::size_t pos);

    const std::vector<KUINT8>& GetBuffer() const { return buffer; }

    // Copies the whole stream to `dest + writePos`; throws, copying nothing, when it does not fit in
    // `destSize` bytes.
    void CopyIntoBuffer(KOCTET* dest, std::size_t destSize, std::size_t writePos = 0) const;
    // Appends `length` bytes.
    void CopyFromBuffer(const KOCTET* data, std::size_t length);
    // Makes room for `bytes` in all without reallocating.
    void Reserve(std::size_t bytes) { buffer.reserve(bytes); }
    // Empties the stream and rewinds reading.
    void Clear();

    template <class T> KDataStream& operator<<(T value)
    {
        static_assert(std::is_arithmetic<T>::value || std::is_enum<T>::value, "arithmetic values only");
        const std::size_t at = buffer.size();
        buffer.resize(at + sizeof(T));
        store(buffer.data() + at, value);
        return *this;
    }

    // Reads one value; throws, leaving the read position, when fewer bytes remain.
    template <class T> KDataStream& operator>>(T& value)
    {
        static_assert(std::is_arithmetic<T>::value || std::is_enum<T>::value, "arithmetic values only");
        require(sizeof(T));
        load(buffer.data() + readPos, value);
        readPos += sizeof(T);
        return *this;
    }

    // Writes `count` values in the stream's order.
    template <class T> void WriteArray(const T* values, std::size_t count)
    {
        const std::size_t at = buffer.size();
        buffer.resize(at + count * sizeof(T));
        for (std::size_t i = 0; i < count; ++i)
            store(buffer.data() + at + i * sizeof(T), values[i]);
    }

    // Reads `count` values; throws, reading nothing, when fewer bytes remain.
    template <class T> void ReadArray(T* values, std::size_t count)
    {
        if (count > GetBytesRemaining() / sizeof(T))
            throw KException("read of " + std::to_string(count) + " values past the end of the data");
        for (std::size_t i = 0; i < count; ++i)
            load(buffer.data() + readPos + i * sizeof(T), values[i]);
        readPos += count * sizeof(T);
    }

    void WriteBytes(const KUINT8* data, std::size_t length);
    void WritePadding(std::size_t count);
    // Reads `length` raw bytes; throws when fewer remain.
    void ReadBytes(KUINT8* data, std::size_t length);
    std::vector<KUINT8> ReadBytes(std::size_t length);
    void SkipBytes(std::size_t count);
    // Overwrites an already written 16-bit value (used for length fields written before the body).
    void OverwriteUINT16(std::size_t pos, KUINT16 value);

private:
    template <class T> void store(KUINT8* at, T value) const
    {
        KUINT8 bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (swapBytes)
            for (std::size_t i = 0; i < sizeof(T); ++i)
                at[i] = bytes[sizeof(T) - 1 - i];
        else
            std::memcpy(at, bytes, sizeof(T));
    }
    template <class T> void load(const KUINT8* at, T& value) const
    {
        KUINT8 bytes[sizeof(T)];
        if (swapBytes)
            for (std::size_t i = 0; i < sizeof(T); ++i)
                bytes[i] = at[sizeof(T) - 1 - i];
        else
            std::memcpy(bytes, at, sizeof(T));
        std::memcpy(&value, bytes, sizeof(T));
    }
    void require(std::size_t count) const;

    Endian endian;
    // The stream's order differs from the host's.
    bool swapBytes;
    std::vector<KUINT8> buffer;
    std::size_t readPos = 0;
};

} // namespace KDIS
