// The 12-byte PDU header and the base of every PDU class.
#pragma once

#include "platform/pdu/DataTypes.h"

#include <string>

namespace KDIS
{
namespace PDU
{

// Every PDU derives from Header: Encode writes header and body with the length field filled in;
// Decode reads a whole PDU and refuses one whose length field disagrees with what it holds.
class Header
{
public:
    static constexpr KUINT16 HEADER_SIZE = 12;

    Header() = default;
    virtual ~Header() = default;

    KUINT8 GetProtocolVersion() const { return protocolVersion; }
    void SetProtocolVersion(KUINT8 v) { protocolVersion = v; }
    KUINT8 GetExerciseID() const { return exerciseID; }
    void SetExerciseID(KUINT8 v) { exerciseID = v; }
    KUINT8 GetPDUType() const { return pduType; }
    KUINT8 GetProtocolFamily() const { return protocolFamily; }
    const DATA_TYPE::TimeStamp& GetTimeStamp() const { return timeStamp; }
    void SetTimeStamp(const DATA_TYPE::TimeStamp& t) { timeStamp = t; }
    // The length field: as decoded, or as of the last Encode.
    KUINT16 GetPDULength() const { return pduLength; }
    KUINT8 GetPDUStatus() const { return pduStatus; }
    void SetPDUStatus(KUINT8 v) { pduStatus = v; }

    // One line per header field.
    virtual std::string GetAsString() const;

    // Appends the encoded PDU; throws when it would exceed the 16-bit length field.
    void Encode(KDataStream& stream) const;
    KDataStream Encode() const;
    // Reads one PDU of this class from the read position. Throws, leaving the object unspecified, when the
    // type does not match, the length field is below the fixed size or past the bytes there, or the body
    // does not fill exactly the length.
    void Decode(KDataStream& stream);

    // Reads only the 12 header bytes (no checks beyond their presence).
    void DecodeHeader(KDataStream& stream);

protected:
    Header(KUINT8 type, KUINT8 family) : pduType(type), protocolFamily(family) {}

    virtual void EncodeBody(KDataStream& stream) const = 0;
    // `bodyLength` is the length field minus the header; reads must stay within it.
    virtual void DecodeBody(KDataStream& stream, std::size_t bodyLength) = 0;

    KUINT8 protocolVersion = DATA_TYPE::ENUMS::DIS_PDU_VERSION_7;
    KUINT8 exerciseID = 1;
    KUINT8 pduType = 0;
    KUINT8 protocolFamily = 0;
    DATA_TYPE::TimeStamp timeStamp;
    mutable KUINT16 pduLength = 0;
    KUINT8 pduStatus = 0;
};

} // namespace PDU
} // namespace KDIS
