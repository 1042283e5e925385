// The fixed-layout records that PDUs are built from, each encoding itself in IEEE 1278.1 order.
#pragma once

#include "platform/pdu/KDataStream.h"

#include <array>
#include <string>
#include <vector>

namespace KDIS
{
namespace DATA_TYPE
{

// Site and application numbers (4 bytes).
class SimulationIdentifier
{
public:
    SimulationIdentifier() = default;
    SimulationIdentifier(KUINT16 site, KUINT16 application) : site(site), application(application) {}
    virtual ~SimulationIdentifier() = default;

    void SetSiteID(KUINT16 id) { site = id; }
    KUINT16 GetSiteID() const { return site; }
    void SetApplicationID(KUINT16 id) { application = id; }
    KUINT16 GetApplicationID() const { return application; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);
    bool operator==(const SimulationIdentifier& other) const
    {
        return site == other.site && application == other.application;
    }

protected:
    KUINT16 site = 0;
    KUINT16 application = 0;
};

// Site, application and entity numbers (6 bytes); 0xFFFF in a part addresses all of them.
class EntityIdentifier : public SimulationIdentifier
{
public:
    EntityIdentifier() = default;
    EntityIdentifier(KUINT16 site, KUINT16 application, KUINT16 entity)
        : SimulationIdentifier(site, application), entity(entity)
    {
    }

    void SetEntityID(KUINT16 id) { entity = id; }
    KUINT16 GetEntityID() const { return entity; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);
    bool operator==(const EntityIdentifier& other) const
    {
        return SimulationIdentifier::operator==(other) && entity == other.entity;
    }

private:
    KUINT16 entity = 0;
};

// Kind, domain, country, category, subcategory, specific, extra (8 bytes).
class EntityType
{
public:
    EntityType() = default;
    EntityType(KUINT8 kind, KUINT8 domain, KUINT16 country, KUINT8 category, KUINT8 subcategory,
               KUINT8 specific, KUINT8 extra)
        : kind(kind), domain(domain), country(country), category(category), subcategory(subcategory),
          specific(specific), extra(extra)
    {
    }

    KUINT8 GetEntityKind() const { return kind; }
    KUINT8 GetDomain() const { return domain; }
    KUINT16 GetCountry() const { return country; }
    KUINT8 GetCategory() const { return category; }
    KUINT8 GetSubCategory() const { return subcategory; }
    KUINT8 GetSpecific() const { return specific; }
    KUINT8 GetExtra() const { return extra; }
    void SetEntityKind(KUINT8 v) { kind = v; }
    void SetDomain(KUINT8 v) { domain = v; }
    void SetCountry(KUINT16 v) { country = v; }
    void SetCategory(KUINT8 v) { category = v; }
    void SetSubCategory(KUINT8 v) { subcategory = v; }
    void SetSpecific(KUINT8 v) { specific = v; }
    void SetExtra(KUINT8 v) { extra = v; }

    // "kind domain country category subcategory specific extra", blank-separated.
    std::string GetAsString() const;
    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);
    bool operator==(const EntityType& o) const
    {
        return kind == o.kind && domain == o.domain && country == o.country && category == o.category &&
               subcategory == o.subcategory && specific == o.specific && extra == o.extra;
    }

private:
    KUINT8 kind = 0;
    KUINT8 domain = 0;
    KUINT16 country = 0;
    KUINT8 category = 0;
    KUINT8 subcategory = 0;
    KUINT8 specific = 0;
    KUINT8 extra = 0;
};

// The environment type is an entity type record.
using EnvironmentType = EntityType;

// Three single-precision components (12 bytes): velocities, accelerations, page edge vectors.
class Vector
{
public:
    Vector() = default;
    Vector(KFLOAT32 x, KFLOAT32 y, KFLOAT32 z) : x(x), y(y), z(z) {}

    KFLOAT32 GetX() const { return x; }
    KFLOAT32 GetY() const { return y; }
    KFLOAT32 GetZ() const { return z; }
    void SetX(KFLOAT32 v) { x = v; }
    void SetY(KFLOAT32 v) { y = v; }
    void SetZ(KFLOAT32 v) { z = v; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);
    bool operator==(const Vector& o) const { return x == o.x && y == o.y && z == o.z; }

private:
    KFLOAT32 x = 0, y = 0, z = 0;
};

// Geocentric position in metres, three doubles (24 bytes).
class WorldCoordinates
{
public:
    WorldCoordinates() = default;
    WorldCoordinates(KFLOAT64 x, KFLOAT64 y, KFLOAT64 z) : x(x), y(y), z(z) {}

    KFLOAT64 GetX() const { return x; }
    KFLOAT64 GetY() const { return y; }
    KFLOAT64 GetZ() const { return z; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);
    bool operator==(const WorldCoordinates& o) const { return x == o.x && y == o.y && z == o.z; }

private:
    KFLOAT64 x = 0, y = 0, z = 0;
};

// Orientation psi, theta, phi in radians (12 bytes).
class EulerAngles
{
public:
    EulerAngles() = default;
    EulerAngles(KFLOAT32 psi, KFLOAT32 theta, KFLOAT32 phi) : psi(psi), theta(theta), phi(phi) {}

    KFLOAT32 GetPsi() const { return psi; }
    KFLOAT32 GetTheta() const { return theta; }
    KFLOAT32 GetPhi() const { return phi; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    KFLOAT32 psi = 0, theta = 0, phi = 0;
};

// Whole hours since 1970 and the time past the hour in units of 3600/2^31 s (8 bytes).
class ClockTime
{
public:
    ClockTime() = default;
    ClockTime(KINT32 hour, KUINT32 timePastHour) : hour(hour), timePastHour(timePastHour) {}

    KINT32 GetHour() const { return hour; }
    KUINT32 GetTimePastHour() const { return timePastHour; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    KINT32 hour = 0;
    KUINT32 timePastHour = 0;
};

// The header's time stamp: bits 31..1 count 3600/2^31 s past the hour, bit 0 marks absolute time.
class TimeStamp
{
public:
    TimeStamp() = default;
    TimeStamp(ENUMS::TimeStampType type, KUINT32 time) : type(type), time(time & 0x7FFFFFFF) {}

    void SetTimeStampType(ENUMS::TimeStampType t) { type = t; }
    ENUMS::TimeStampType GetTimeStampType() const { return type; }
    // The time past the hour in units of 3600/2^31 s (31 bits).
    void SetTime(KUINT32 t) { time = t & 0x7FFFFFFF; }
    KUINT32 GetTime() const { return time; }
    // Sets the time from the system clock's time past the current UTC hour.
    void CalculateTimeStamp();

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    ENUMS::TimeStampType type = ENUMS::RelativeTime;
    KUINT32 time = 0;
};

// Algorithm, 15 bytes of other parameters, linear acceleration, angular velocity (40 bytes).
class DeadReckoningParameter
{
public:
    DeadReckoningParameter() = default;
    DeadReckoningParameter(KUINT8 algorithm, const Vector& linearAcceleration, const Vector& angularVelocity)
        : algorithm(algorithm), linearAcceleration(linearAcceleration), angularVelocity(angularVelocity)
    {
    }

    KUINT8 GetDeadReckoningAlgorithm() const { return algorithm; }
    const Vector& GetLinearAcceleration() const { return linearAcceleration; }
    const Vector& GetAngularVelocity() const { return angularVelocity; }
    const std::array<KUINT8, 15>& GetOtherParameters() const { return otherParameters; }
    void SetOtherParameters(const std::array<KUINT8, 15>& p) { otherParameters = p; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    KUINT8 algorithm = 0;
    std::array<KUINT8, 15> otherParameters{};
    Vector linearAcceleration;
    Vector angularVelocity;
};

// Character set and 11 characters (12 bytes).
class EntityMarking
{
public:
    EntityMarking() = default;
    // Text longer than 11 characters is cut.
    explicit EntityMarking(const std::string& text, KUINT8 characterSet = 1);

    std::string GetEntityMarkingString() const;
    KUINT8 GetEntityMarkingCharacterSet() const { return characterSet; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    KUINT8 characterSet = 1;
    std::array<KUINT8, 11> text{};
};

// One articulation or attached-part parameter (16 bytes): designator 0 is an articulated part, whose
// type number is even for a rate; designator 1 an attached part, whose value holds an entity type.
class ArticulationParameters
{
public:
    ArticulationParameters() = default;
    ArticulationParameters(KUINT8 designator, KUINT8 changeIndicator, KUINT16 attachmentID,
                           KUINT32 typeVariant, KUINT64 value)
        : designator(designator), changeIndicator(changeIndicator), attachmentID(attachmentID),
          typeVariant(typeVariant), value(value)
    {
    }

    KUINT8 GetParameterTypeDesignator() const { return designator; }
    KUINT8 GetChangeIndicator() const { return changeIndicator; }
    KUINT16 GetAttachementID() const { return attachmentID; }
    KUINT32 GetTypeVariant() const { return typeVariant; }
    // The 8-byte value as it stands on the wire, most significant byte first.
    KUINT64 GetValue() const { return value; }
    void SetValue(KUINT64 v) { value = v; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

    // A PDU's list carries its count in one byte: throws for more than 255 parameters.
    static KUINT8 CountOf(const std::vector<ArticulationParameters>& list, const char* pdu);
    static void EncodeList(KDataStream& stream, const std::vector<ArticulationParameters>& list);
    // Reads `count` parameters; throws, reading nothing, when the stream holds fewer.
    static void DecodeList(KDataStream& stream, KUINT8 count, std::vector<ArticulationParameters>& list);

    bool operator==(const ArticulationParameters& o) const
    {
        return designator == o.designator && changeIndicator == o.changeIndicator &&
               attachmentID == o.attachmentID && typeVariant == o.typeVariant && value == o.value;
    }

private:
    KUINT8 designator = 0;
    KUINT8 changeIndicator = 0;
    KUINT16 attachmentID = 0;
    KUINT32 typeVariant = 0;
    KUINT64 value = 0;
};

// Munition type, warhead, fuse, quantity, rate (16 bytes).
class BurstDescriptor
{
public:
    BurstDescriptor() = default;
    BurstDescriptor(const EntityType& munition, ENUMS::WarheadType warhead, ENUMS::FuseType fuse,
                    KUINT16 quantity, KUINT16 rate)
        : munition(munition), warhead(warhead), fuse(fuse), quantity(quantity), rate(rate)
    {
    }

    const EntityType& GetMunition() const { return munition; }
    KUINT16 GetWarhead() const { return warhead; }
    KUINT16 GetFuse() const { return fuse; }
    KUINT16 GetQuantity() const { return quantity; }
    KUINT16 GetRate() const { return rate; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    EntityType munition;
    KUINT16 warhead = 0;
    KUINT16 fuse = 0;
    KUINT16 quantity = 0;
    KUINT16 rate = 0;
};

// Datum id and a 32-bit value (8 bytes).
class FixedDatum
{
public:
    FixedDatum() = default;
    FixedDatum(KUINT32 id, KUINT32 value) : id(id), value(value) {}

    KUINT32 GetDatumID() const { return id; }
    KUINT32 GetDatumValue() const { return value; }

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    KUINT32 id = 0;
    KUINT32 value = 0;
};

// Datum id, length in bits, then the value padded to a multiple of 8 bytes.
class VariableDatum
{
public:
    VariableDatum() = default;
    VariableDatum(KUINT32 id, const std::string& value);

    KUINT32 GetDatumID() const { return id; }
    const std::vector<KUINT8>& GetDatumValue() const { return value; }
    std::string GetDatumValueAsString() const { return std::string(value.begin(), value.end()); }
    std::size_t GetEncodedSize() const;

    void Encode(KDataStream& stream) const;
    void Decode(KDataStream& stream);

private:
    KUINT32 id = 0;
    std::vector<KUINT8> value;
};

} // namespace DATA_TYPE
} // namespace KDIS
