/*
 * Converts between soil layers and the one-byte codes that page records carry. The list from
 * typesFor tells which attribute each byte holds: encode yields one byte for a given type, and
 * decode walks types and bytes side by side to rebuild a layer. The two must agree on scales and
 * bit positions, because a byte says nothing about its own meaning.
 */
#include "platform/dt/SoilAttributeCodec.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{
namespace SoilAttributeCodec
{

namespace
{
// Clamping to 0..1 comes first, so the result fits a byte for up to 255 levels. Rounding goes to
// the nearest step: 0.5 at 15 levels is 7.5, stored as 8 and read back as 0.533.
uint8_t quantize(float value, int levels)
{
    return uint8_t(std::lround(std::min(1.0f, std::max(0.0f, value)) * levels));
}
} // namespace

std::vector<uint8_t> typesFor(unsigned count)
{
    const uint8_t order[] = {SoilAttributeType::TEXTURE, SoilAttributeType::SATURATION,
                             SoilAttributeType::STATE, SoilAttributeType::CLAY, SoilAttributeType::SILT};
    std::vector<uint8_t> types;
    for (unsigned i = 0; i < count; ++i)
        types.push_back(i < 5 ? order[i] : uint8_t(SoilAttributeType::SATURATION));
    return types;
}

uint8_t encode(const SoilAttributeSegment& segment, uint8_t type)
{
    switch (type)
    {
    case SoilAttributeType::TEXTURE:
        return uint8_t(quantize(segment.getClayPercentage(), 15) << 4 |
                       quantize(segment.getSiltPercentage(), 15));
    case SoilAttributeType::SATURATION:
        return quantize(segment.getDegreeOfSaturation(), 255);
    case SoilAttributeType::STATE:
        // Compaction 0.8 gives 12 and frozen share 0.5 gives 4 (3.5 rounded up), so a layer that
        // is not water becomes 12 * 16 + 4 * 2 = 200.
        return uint8_t(quantize(segment.getDegreeOfCompaction(), 15) << 4 |
                       quantize(segment.getFrozenPercentage(), 7) << 1 | (segment.isWater() ? 1 : 0));
    case SoilAttributeType::CLAY:
        return quantize(segment.getClayPercentage(), 255);
    case SoilAttributeType::SILT:
        return quantize(segment.getSiltPercentage(), 255);
    default:
        return 0;
    }
}

SoilAttributeSegment decode(const uint8_t* types, const uint8_t* values, unsigned count, float length)
{
    float clay = 0.0f;
    float silt = 0.0f;
    float saturation = 0.0f;
    float compaction = 0.0f;
    float frozen = 0.0f;
    bool water = false;
    // Set once a byte-wide share has been read, so that a TEXTURE entry later in the list cannot
    // replace it with its 4-bit value; the order of the types does not matter.
    bool fineClay = false;
    bool fineSilt = false;
    for (unsigned i = 0; i < count; ++i)
    {
        const uint8_t v = values[i];
        switch (types[i])
        {
        case SoilAttributeType::TEXTURE:
            if (!fineClay)
                clay = float(v >> 4) / 15.0f;
            if (!fineSilt)
                silt = float(v & 0x0f) / 15.0f;
            break;
        case SoilAttributeType::SATURATION:
            saturation = float(v) / 255.0f;
            break;
        case SoilAttributeType::STATE:
            compaction = float(v >> 4) / 15.0f;
            frozen = float((v >> 1) & 0x07) / 7.0f;
            water = (v & 1) != 0;
            break;
        case SoilAttributeType::CLAY:
            clay = float(v) / 255.0f;
            fineClay = true;
            break;
        case SoilAttributeType::SILT:
            silt = float(v) / 255.0f;
            fineSilt = true;
            break;
        default:
            break;
        }
    }
    // Water takes only its length and frozen share from the codes. For soil, the third share is
    // what clay and silt leave, floored at 0 because rounding can push them past 1: two shares of
    // 0.5 both return from TEXTURE as 8/15, together 1.067.
    SoilAttributeSegment segment = water
                                       ? SoilAttributeSegment::water(length)
                                       : SoilAttributeSegment(clay, silt, std::max(0.0f, 1.0f - clay - silt),
                                                              saturation, compaction, length);
    segment.setFrozenPercentage(frozen);
    return segment;
}

} // namespace SoilAttributeCodec
} // namespace dt
} // namespace quorvis
