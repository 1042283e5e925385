/*
 * Gives PDUs their common header and drives the body through the virtual EncodeBody and
 * DecodeBody. Encoding writes a zero length, then the body, then patches the real length in;
 * decoding checks type and length first, and afterwards that the body used exactly the bytes
 * announced. A PDU may start anywhere in a stream, so positions are taken relative to its start.
 */
#include "platform/pdu/Header.h"

#include <sstream>

namespace KDIS
{
namespace PDU
{

std::string Header::GetAsString() const
{
    std::ostringstream out;
    // The casts make the 8-bit fields print as numbers; a stream would show them as characters.
    out << "-PDU Header-\n"
        << "Protocol Version:  " << unsigned(protocolVersion) << '\n'
        << "Exercise ID:       " << unsigned(exerciseID) << '\n'
        << "PDU Type:          " << unsigned(pduType) << '\n'
        << "Protocol Family:   " << unsigned(protocolFamily) << '\n'
        << "Time Stamp:        " << timeStamp.GetTime()
        << (timeStamp.GetTimeStampType() == DATA_TYPE::ENUMS::AbsoluteTime ? " (absolute)" : " (relative)")
        << '\n'
        << "PDU Length:        " << pduLength << '\n';
    return out.str();
}

void Header::Encode(KDataStream& stream) const
{
    const std::size_t start = stream.GetBufferSize();
    stream << protocolVersion << exerciseID << pduType << protocolFamily;
    timeStamp.Encode(stream);
    stream << KUINT16(0) << pduStatus << KUINT8(0);
    EncodeBody(stream);
    const std::size_t length = stream.GetBufferSize() - start;
    if (length > 0xFFFF)
        throw KException("PDU of type " + std::to_string(pduType) + " encodes to " + std::to_string(length) +
                         " bytes, more than its length field can hold");
    // Stored even though Encode is const, so GetAsString reports the size from the last encoding
    // or decoding.
    pduLength = KUINT16(length);
    // The length field follows four single bytes and the 4-byte time stamp, hence offset 8.
    stream.OverwriteUINT16(start + 8, pduLength);
}

KDataStream Header::Encode() const
{
    // DIS sends its fields in big-endian order.
    KDataStream stream(Big_Endian);
    // Most PDUs fit one datagram; reserving that much spares the growth steps.
    stream.Reserve(MAX_PDU_SIZE);
    Encode(stream);
    return stream;
}

void Header::DecodeHeader(KDataStream& stream)
{
    KUINT8 padding;
    stream >> protocolVersion >> exerciseID >> pduType >> protocolFamily;
    timeStamp.Decode(stream);
    stream >> pduLength >> pduStatus >> padding;
}

void Header::Decode(KDataStream& stream)
{
    // DecodeHeader overwrites pduType, so the type this object stands for is saved first.
    const KUINT8 expectedType = pduType;
    const std::size_t start = stream.GetCurrentReadPosition();
    // Measured before the header is read, because pduLength counts the header as well.
    const std::size_t available = stream.GetBytesRemaining();
    DecodeHeader(stream);
    if (pduType != expectedType)
        throw KException("PDU type " + std::to_string(pduType) + " where " + std::to_string(expectedType) +
                         " was expected");
    if (pduLength < HEADER_SIZE || pduLength > available)
        throw KException("PDU length field " + std::to_string(pduLength) + " does not match the " +
                         std::to_string(available) + " bytes there");
    std::size_t consumed;
    if (available == pduLength)
    {
        DecodeBody(stream, pduLength - HEADER_SIZE);
        consumed = stream.GetCurrentReadPosition() - start;
    }
    else
    {
        // More follows this PDU: decode from a copy of exactly its bytes so no read can reach the next one.
        const auto* bytes = reinterpret_cast<const KOCTET*>(stream.GetBuffer().data()) + start;
        KDataStream own(bytes, pduLength, stream.GetNetWorkEndian());
        // The copy includes the header, which is already decoded, so reading resumes behind it.
        own.SetCurrentReadPosition(HEADER_SIZE);
        DecodeBody(own, pduLength - HEADER_SIZE);
        consumed = own.GetCurrentReadPosition();
        stream.SetCurrentReadPosition(start + pduLength);
    }
    // An Entity State PDU with one parameter reads 160 bytes; a length field of 176 would leave 16
    // unread, so it is rejected.
    if (consumed != pduLength)
        throw KException("PDU of type " + std::to_string(pduType) + " holds " + std::to_string(consumed) +
                         " bytes of content but its length field says " + std::to_string(pduLength));
}

} // namespace PDU
} // namespace KDIS
