// Records of the Environmental Process PDU. Each is: record type (u32), data length in bits (u16), index
// (u8), one pad byte, the data, then padding to a multiple of 8 bytes. The state records' types and data
// layouts are this library's own; a record of an unknown type keeps its data as raw bytes.
#pragma once

#include "platform/pdu/KDataStream.h"

#include <memory>
#include <vector>

namespace KDIS
{
namespace DATA_TYPE
{

class EnvironmentRecord
{
public:
    enum RecordType : KUINT32
    {
        UniformGeometryType = 327680,
        AtmosphericStateType = 0x51A00001,
        CelestialStateType = 0x51A00002,
        WindStateType = 0x51A00003,
        PrecipitationStateType = 0x51A00004,
        GroundFogStateType = 0x51A00005
    };

    EnvironmentRecord(KUINT32 type, KUINT8 index) : type(type), index(index) {}
    virtual ~EnvironmentRecord() = default;

    KUINT32 GetEnvironmentRecordType() const { return type; }
    KUINT8 GetIndex() const { return index; }
    // The data of a record whose type this library does not know.
    const std::vector<KUINT8>& GetRawData() const { return raw; }

    void Encode(KDataStream& stream) const;
    // Reads one record of any type; throws when it runs past the bytes there.
    static std::shared_ptr<EnvironmentRecord> Decode(KDataStream& stream);

protected:
    virtual void EncodeData(KDataStream& stream) const;
    virtual void DecodeData(KDataStream& stream);

private:
    KUINT32 type;
    KUINT8 index;
    std::vector<KUINT8> raw;
};

using EnvironmentRecordPtr = std::shared_ptr<EnvironmentRecord>;

// A geometry record without data: the state applies uniformly.
class UniformGeometryRecord : public EnvironmentRecord
{
public:
    explicit UniformGeometryRecord(KUINT8 index) : EnvironmentRecord(UniformGeometryType, index) {}

protected:
    void EncodeData(KDataStream&) const override {}
    void DecodeData(KDataStream&) override {}
};

// Temperature (deg C), pressure (hPa), humidity (%), and a cloud cover code.
class EnvironmentStateAtmosphericRecord : public EnvironmentRecord
{
public:
    EnvironmentStateAtmosphericRecord(KFLOAT32 temperature = 0, KFLOAT32 pressure = 0, KFLOAT32 humidity = 0,
                                      KUINT8 cloudCover = 0, KUINT8 index = 1);
    KFLOAT32 GetTemperature() const { return temperature; }
    KFLOAT32 GetPressure() const { return pressure; }
    KFLOAT32 GetHumidity() const { return humidity; }
    KUINT8 GetCloudCover() const { return cloudCover; }

protected:
    void EncodeData(KDataStream& stream) const override;
    void DecodeData(KDataStream& stream) override;

private:
    KFLOAT32 temperature, pressure, humidity;
    KUINT8 cloudCover;
};

// Month, day, hour and minute of the sky's state.
class EnvironmentStateCelestialRecord : public EnvironmentRecord
{
public:
    EnvironmentStateCelestialRecord(KUINT8 month = 0, KUINT8 day = 0, KUINT8 hour = 0, KUINT8 minute = 0,
                                    KUINT8 index = 1);
    KUINT8 GetMonth() const { return month; }
    KUINT8 GetDay() const { return day; }
    KUINT8 GetHour() const { return hour; }
    KUINT8 GetMinute() const { return minute; }

protected:
    void EncodeData(KDataStream& stream) const override;
    void DecodeData(KDataStream& stream) override;

private:
    KUINT8 month, day, hour, minute;
};

// Wind speed (m/s), direction (degrees from north) and gust speed (m/s).
class EnvironmentStateWindRecord : public EnvironmentRecord
{
public:
    EnvironmentStateWindRecord(KFLOAT32 speed = 0, KFLOAT32 direction = 0, KFLOAT32 gust = 0,
                               KUINT8 index = 1);
    KFLOAT32 GetSpeed() const { return speed; }
    KFLOAT32 GetDirection() const { return direction; }
    KFLOAT32 GetGust() const { return gust; }

protected:
    void EncodeData(KDataStream& stream) const override;
    void DecodeData(KDataStream& stream) override;

private:
    KFLOAT32 speed, direction, gust;
};

// Precipitation type, intensity, coverage and duration codes, and the rate (mm/h).
class EnvironmentStatePrecipitationRecord : public EnvironmentRecord
{
public:
    EnvironmentStatePrecipitationRecord(KUINT8 type = 0, KUINT8 intensity = 0, KUINT8 coverage = 0,
                                        KUINT8 duration = 0, KFLOAT32 rate = 0, KUINT8 index = 1);
    KUINT8 GetPrecipitationType() const { return precipitationType; }
    KUINT8 GetIntensity() const { return intensity; }
    KUINT8 GetCoverage() const { return coverage; }
    KUINT8 GetDuration() const { return duration; }
    KFLOAT32 GetRate() const { return rate; }

protected:
    void EncodeData(KDataStream& stream) const override;
    void DecodeData(KDataStream& stream) override;

private:
    KUINT8 precipitationType, intensity, coverage, duration;
    KFLOAT32 rate;
};

// Fog type code, density and top height (m).
class EnvironmentStateGroundFogRecord : public EnvironmentRecord
{
public:
    EnvironmentStateGroundFogRecord(KUINT8 type = 0, KFLOAT32 density = 0, KFLOAT32 height = 0,
                                    KUINT8 index = 1);
    KUINT8 GetFogType() const { return fogType; }
    KFLOAT32 GetDensity() const { return density; }
    KFLOAT32 GetHeight() const { return height; }

protected:
    void EncodeData(KDataStream& stream) const override;
    void DecodeData(KDataStream& stream) override;

private:
    KUINT8 fogType;
    KFLOAT32 density, height;
};

} // namespace DATA_TYPE
} // namespace KDIS
