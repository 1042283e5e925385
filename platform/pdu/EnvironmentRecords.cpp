/*
 * Writes environment records and rebuilds the matching class from the wire. Encode and Decode own
 * the 8-byte head, the length and the padding, while the virtual EncodeData and DecodeData handle
 * just the data, and must agree on field order within each class. Decode picks the class by type
 * number, so a new record type needs its own case there or it comes back as a raw record.
 */
#include "platform/pdu/EnvironmentRecords.h"

namespace KDIS
{
namespace DATA_TYPE
{

void EnvironmentRecord::Encode(KDataStream& stream) const
{
    // The length stands before the data, so the data is built in a scratch stream first, with the
    // same byte order because its bytes are copied over as they are.
    KDataStream data(stream.GetNetWorkEndian());
    EncodeData(data);
    // The length field counts bits in 16 bits, so the limit is 8191 bytes (65528 bits).
    if (data.GetBufferSize() * 8 > 0xFFFF)
        throw KException("environment record data too long");
    stream << type << KUINT16(data.GetBufferSize() * 8) << index << KUINT8(0);
    stream.WriteBytes(data.GetBuffer().data(), data.GetBufferSize());
    // Pads head and data together to a multiple of 8: 13 data bytes make 21, so 3 are added; 8
    // data bytes make 16, and the outer % 8 turns the resulting 8 into 0.
    stream.WritePadding((8 - (8 + data.GetBufferSize()) % 8) % 8);
}

EnvironmentRecordPtr EnvironmentRecord::Decode(KDataStream& stream)
{
    KUINT32 type;
    KUINT16 bits;
    KUINT8 index, padding;
    stream >> type >> bits >> index >> padding;
    // Rounds a bit count up to whole bytes: 12 bits take 2 bytes, and with the 8-byte head they
    // need 6 more of padding.
    const std::size_t bytes = (std::size_t(bits) + 7) / 8;
    const std::size_t paddedBytes = bytes + (8 - (8 + bytes) % 8) % 8;
    // This check has to precede the construction of the data stream, which takes its bytes
    // straight from the buffer by pointer.
    if (paddedBytes > stream.GetBytesRemaining())
        throw KException("environment record of " + std::to_string(bits) + " bits runs past the PDU");

    EnvironmentRecordPtr record;
    switch (type)
    {
    case UniformGeometryType:
        record = std::make_shared<UniformGeometryRecord>(index);
        break;
    case AtmosphericStateType:
        // The zeros are placeholders that DecodeData overwrites; only the index is final.
        record = std::make_shared<EnvironmentStateAtmosphericRecord>(0, 0, 0, 0, index);
        break;
    case CelestialStateType:
        record = std::make_shared<EnvironmentStateCelestialRecord>(0, 0, 0, 0, index);
        break;
    case WindStateType:
        record = std::make_shared<EnvironmentStateWindRecord>(0, 0, 0, index);
        break;
    case PrecipitationStateType:
        record = std::make_shared<EnvironmentStatePrecipitationRecord>(0, 0, 0, 0, 0, index);
        break;
    case GroundFogStateType:
        record = std::make_shared<EnvironmentStateGroundFogRecord>(0, 0, 0, index);
        break;
    default:
        record = std::make_shared<EnvironmentRecord>(type, index);
        break;
    }
    // A known record decodes from its own bytes only, so a short length cannot pull in the next record.
    const auto* start =
        reinterpret_cast<const KOCTET*>(stream.GetBuffer().data() + stream.GetCurrentReadPosition());
    KDataStream data(start, bytes, stream.GetNetWorkEndian());
    record->DecodeData(data);
    // A leftover means length and type disagree: a wind record reads 12 bytes, so a length of 16
    // bytes leaves 4 and is refused.
    if (data.GetBytesRemaining() != 0)
        throw KException("environment record of type " + std::to_string(type) + " has a wrong length");
    // Reading from the separate stream did not move this one, so data and padding are skipped here
    // to reach the next record.
    stream.SkipBytes(paddedBytes);
    return record;
}

void EnvironmentRecord::EncodeData(KDataStream& stream) const
{
    stream.WriteBytes(raw.data(), raw.size());
}
void EnvironmentRecord::DecodeData(KDataStream& stream)
{
    // The stream passed by Decode ends where the record's data ends, so this takes neither padding
    // nor the next record.
    raw = stream.ReadBytes(stream.GetBytesRemaining());
}

EnvironmentStateAtmosphericRecord::EnvironmentStateAtmosphericRecord(KFLOAT32 temperature, KFLOAT32 pressure,
                                                                     KFLOAT32 humidity, KUINT8 cloudCover,
                                                                     KUINT8 index)
    : EnvironmentRecord(AtmosphericStateType, index), temperature(temperature), pressure(pressure),
      humidity(humidity), cloudCover(cloudCover)
{
}
void EnvironmentStateAtmosphericRecord::EncodeData(KDataStream& s) const
{
    s << temperature << pressure << humidity << cloudCover;
}
void EnvironmentStateAtmosphericRecord::DecodeData(KDataStream& s)
{
    s >> temperature >> pressure >> humidity >> cloudCover;
}

EnvironmentStateCelestialRecord::EnvironmentStateCelestialRecord(KUINT8 month, KUINT8 day, KUINT8 hour,
                                                                 KUINT8 minute, KUINT8 index)
    : EnvironmentRecord(CelestialStateType, index), month(month), day(day), hour(hour), minute(minute)
{
}
void EnvironmentStateCelestialRecord::EncodeData(KDataStream& s) const
{
    s << month << day << hour << minute;
}
void EnvironmentStateCelestialRecord::DecodeData(KDataStream& s)
{
    s >> month >> day >> hour >> minute;
}

EnvironmentStateWindRecord::EnvironmentStateWindRecord(KFLOAT32 speed, KFLOAT32 direction, KFLOAT32 gust,
                                                       KUINT8 index)
    : EnvironmentRecord(WindStateType, index), speed(speed), direction(direction), gust(gust)
{
}
void EnvironmentStateWindRecord::EncodeData(KDataStream& s) const
{
    s << speed << direction << gust;
}
void EnvironmentStateWindRecord::DecodeData(KDataStream& s)
{
    s >> speed >> direction >> gust;
}

EnvironmentStatePrecipitationRecord::EnvironmentStatePrecipitationRecord(KUINT8 type, KUINT8 intensity,
                                                                         KUINT8 coverage, KUINT8 duration,
                                                                         KFLOAT32 rate, KUINT8 index)
    : EnvironmentRecord(PrecipitationStateType, index), precipitationType(type), intensity(intensity),
      coverage(coverage), duration(duration), rate(rate)
{
}
void EnvironmentStatePrecipitationRecord::EncodeData(KDataStream& s) const
{
    s << precipitationType << intensity << coverage << duration << rate;
}
void EnvironmentStatePrecipitationRecord::DecodeData(KDataStream& s)
{
    s >> precipitationType >> intensity >> coverage >> duration >> rate;
}

EnvironmentStateGroundFogRecord::EnvironmentStateGroundFogRecord(KUINT8 type, KFLOAT32 density,
                                                                 KFLOAT32 height, KUINT8 index)
    : EnvironmentRecord(GroundFogStateType, index), fogType(type), density(density), height(height)
{
}
void EnvironmentStateGroundFogRecord::EncodeData(KDataStream& s) const
{
    // One byte and two floats make 9 bytes, so Encode adds 7 bytes of padding after them.
    s << fogType << density << height;
}
void EnvironmentStateGroundFogRecord::DecodeData(KDataStream& s)
{
    s >> fogType >> density >> height;
}

} // namespace DATA_TYPE
} // namespace KDIS
