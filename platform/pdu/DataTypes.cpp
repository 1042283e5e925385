/*
 * Converts the records that PDUs are made of to and from the byte stream. Each Encode and its
 * Decode must list the same fields in the same order, as the stream carries no field names.
 * Composite records call their parts in turn. Counts and lengths are checked before memory is
 * sized from them, and most other records have a fixed layout.
 */
#include "platform/pdu/DataTypes.h"

#include "platform/pdu/DecodeChecks.h"

#include <chrono>
#include <sstream>

namespace KDIS
{
namespace DATA_TYPE
{

void SimulationIdentifier::Encode(KDataStream& stream) const
{
    stream << site << application;
}
void SimulationIdentifier::Decode(KDataStream& stream)
{
    stream >> site >> application;
}

void EntityIdentifier::Encode(KDataStream& stream) const
{
    // Encode is not virtual: called through a SimulationIdentifier reference, it would leave out
    // the entity number.
    SimulationIdentifier::Encode(stream);
    stream << entity;
}
void EntityIdentifier::Decode(KDataStream& stream)
{
    SimulationIdentifier::Decode(stream);
    stream >> entity;
}

std::string EntityType::GetAsString() const
{
    std::ostringstream out;
    // The casts make 8-bit fields print as numbers; the stream would otherwise write them as
    // characters.
    out << unsigned(kind) << ' ' << unsigned(domain) << ' ' << country << ' ' << unsigned(category) << ' '
        << unsigned(subcategory) << ' ' << unsigned(specific) << ' ' << unsigned(extra);
    return out.str();
}
void EntityType::Encode(KDataStream& stream) const
{
    stream << kind << domain << country << category << subcategory << specific << extra;
}
void EntityType::Decode(KDataStream& stream)
{
    stream >> kind >> domain >> country >> category >> subcategory >> specific >> extra;
}

void Vector::Encode(KDataStream& stream) const
{
    stream << x << y << z;
}
void Vector::Decode(KDataStream& stream)
{
    stream >> x >> y >> z;
}

void WorldCoordinates::Encode(KDataStream& stream) const
{
    stream << x << y << z;
}
void WorldCoordinates::Decode(KDataStream& stream)
{
    stream >> x >> y >> z;
}

void EulerAngles::Encode(KDataStream& stream) const
{
    stream << psi << theta << phi;
}
void EulerAngles::Decode(KDataStream& stream)
{
    stream >> psi >> theta >> phi;
}

void ClockTime::Encode(KDataStream& stream) const
{
    stream << hour << timePastHour;
}
void ClockTime::Decode(KDataStream& stream)
{
    stream >> hour >> timePastHour;
}

void TimeStamp::CalculateTimeStamp()
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // The remainder is taken on whole microseconds, 3.6 billion to the hour. Half past the hour
    // gives 1800 s, which becomes 1073741824 units.
    const double secondsPastHour = double(sinceEpoch % 3600000000LL) / 1e6;
    // 2^31 units per hour; the hour's last instant must not wrap to 0.
    const double units = secondsPastHour * (2147483648.0 / 3600.0);
    time = units >= 2147483647.0 ? 0x7FFFFFFF : KUINT32(units);
    type = ENUMS::AbsoluteTime;
}
void TimeStamp::Encode(KDataStream& stream) const
{
    // The shift drops the top bit, which is why the constructor and SetTime keep `time` to 31
    // bits.
    stream << KUINT32((time << 1) | KUINT32(type));
}
void TimeStamp::Decode(KDataStream& stream)
{
    KUINT32 raw;
    stream >> raw;
    // A raw value of 11 gives time 5 with the absolute bit set.
    time = raw >> 1;
    type = (raw & 1) ? ENUMS::AbsoluteTime : ENUMS::RelativeTime;
}

void DeadReckoningParameter::Encode(KDataStream& stream) const
{
    stream << algorithm;
    // Always 15 bytes, so no length goes with them.
    stream.WriteBytes(otherParameters.data(), otherParameters.size());
    linearAcceleration.Encode(stream);
    angularVelocity.Encode(stream);
}
void DeadReckoningParameter::Decode(KDataStream& stream)
{
    stream >> algorithm;
    stream.ReadBytes(otherParameters.data(), otherParameters.size());
    linearAcceleration.Decode(stream);
    angularVelocity.Decode(stream);
}

EntityMarking::EntityMarking(const std::string& s, KUINT8 characterSet) : characterSet(characterSet)
{
    // `text` starts zeroed, so short text is padded with zeros; 11 characters fill it with no
    // terminator.
    for (std::size_t i = 0; i < text.size() && i < s.size(); ++i)
        text[i] = KUINT8(s[i]);
}
std::string EntityMarking::GetEntityMarkingString() const
{
    std::string out;
    // Ends at the first zero or after all 11 bytes, so unterminated text is read correctly.
    for (KUINT8 c : text)
    {
        if (c == 0)
            break;
        out += char(c);
    }
    return out;
}
void EntityMarking::Encode(KDataStream& stream) const
{
    stream << characterSet;
    stream.WriteBytes(text.data(), text.size());
}
void EntityMarking::Decode(KDataStream& stream)
{
    stream >> characterSet;
    stream.ReadBytes(text.data(), text.size());
}

void ArticulationParameters::Encode(KDataStream& stream) const
{
    stream << designator << changeIndicator << attachmentID << typeVariant << value;
}
void ArticulationParameters::Decode(KDataStream& stream)
{
    stream >> designator >> changeIndicator >> attachmentID >> typeVariant >> value;
}

KUINT8 ArticulationParameters::CountOf(const std::vector<ArticulationParameters>& list, const char* pdu)
{
    if (list.size() > 255)
        throw KException(std::string(pdu) + " PDU with more than 255 articulation parameters");
    return KUINT8(list.size());
}

void ArticulationParameters::EncodeList(KDataStream& stream, const std::vector<ArticulationParameters>& list)
{
    // Writes no count; the PDU has to carry the number from CountOf itself, as DecodeList takes it
    // as an argument.
    for (const auto& p : list)
        p.Encode(stream);
}

void ArticulationParameters::DecodeList(KDataStream& stream, KUINT8 count,
                                        std::vector<ArticulationParameters>& list)
{
    // Each parameter takes 1 + 1 + 2 + 4 + 8 = 16 bytes. Checking before the assignment leaves
    // `list` as it was if this throws.
    checkCountFits(count, 16, stream, "articulation parameter");
    list.assign(count, ArticulationParameters());
    for (auto& p : list)
        p.Decode(stream);
}

void BurstDescriptor::Encode(KDataStream& stream) const
{
    munition.Encode(stream);
    stream << warhead << fuse << quantity << rate;
}
void BurstDescriptor::Decode(KDataStream& stream)
{
    munition.Decode(stream);
    stream >> warhead >> fuse >> quantity >> rate;
}

void FixedDatum::Encode(KDataStream& stream) const
{
    stream << id << value;
}
void FixedDatum::Decode(KDataStream& stream)
{
    stream >> id >> value;
}

VariableDatum::VariableDatum(KUINT32 id, const std::string& text) : id(id), value(text.begin(), text.end()) {}

std::size_t VariableDatum::GetEncodedSize() const
{
    // Eight bytes of id and length, then the value rounded up to a multiple of 8: 5 bytes take 16
    // in all, 8 also take 16, and none take 8.
    return 8 + (value.size() + 7) / 8 * 8;
}

void VariableDatum::Encode(KDataStream& stream) const
{
    // The length is sent in bits, so 0x1FFFFFFF bytes is the most that fits in 32 bits; one more
    // would wrap to 0.
    if (value.size() > 0x1FFFFFFF)
        throw KException("variable datum too long");
    stream << id << KUINT32(value.size() * 8);
    stream.WriteBytes(value.data(), value.size());
    // For a 5-byte value this is 16 - 8 - 5 = 3 bytes.
    stream.WritePadding(GetEncodedSize() - 8 - value.size());
}
void VariableDatum::Decode(KDataStream& stream)
{
    KUINT32 bits;
    stream >> id >> bits;
    // Part of a byte counts as a whole one: 12 bits take 2 bytes.
    const std::size_t bytes = (std::size_t(bits) + 7) / 8;
    // Stops a false length before ReadBytes is asked for that many bytes.
    if (bytes > stream.GetBytesRemaining())
        throw KException("variable datum of " + std::to_string(bits) + " bits runs past the PDU");
    value = stream.ReadBytes(bytes);
    // Skipped to reach the next datum but kept out of `value`: 2 bytes are followed by 6 of
    // padding.
    const std::size_t padding = (bytes + 7) / 8 * 8 - bytes;
    stream.SkipBytes(padding);
}

} // namespace DATA_TYPE
} // namespace KDIS
