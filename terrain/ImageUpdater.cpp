/*
 * Turns the soil layers of one post into the colour bytes of one pixel. A caller picks a painter
 * for the current draw mode from the two factory functions, skips the image when it gets null, and
 * then calls update once per post with the pixel's byte offset. The painters hold no state and
 * write straight into the caller's buffer, which must have room for the bytes they write at that
 * offset. Most single-value modes share paintTopByte, and toByte bounds each computed value before
 * the cast.
 */
#include "terrain/ImageUpdater.h"

#include "platform/dt/SoilAttributeMap.h"

#include <algorithm>

namespace quorvis
{
namespace terrain
{

namespace
{

// Fractions are cut off, not rounded: 127.9 becomes 127, while -5 gives 0 and 300 gives 255.
uint8_t toByte(float value)
{
    // NaN fails both comparisons and ends at 0.
    if (!(value > 0.0f))
        return 0;
    // The cap has to precede the cast, as converting a float outside the byte's range is
    // undefined.
    return uint8_t(std::min(value, 255.0f));
}

// The constant comes first in std::max on purpose of order: a NaN fails the comparison, so the
// first argument, 0, is returned.
float clamp01(float value)
{
    return std::min(1.0f, std::max(0.0f, value));
}

/// Paints the first byte of the pixel from the post's top layer, or 0 without layers.
template <typename Value>
void paintTopByte(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row, uint8_t* pixel,
                  Value value)
{
    // The value function runs only when there is a layer, so it may read the segment freely. Just
    // the first byte is written; other bytes of the pixel keep their content.
    const dt::SoilAttributePost& post = page.getPost(column, row);
    pixel[0] = post.hasSegments() ? toByte(value(post.getTopSegment())) : 0;
}

} // namespace

// Returns shared objects that live until the program ends, so callers must not delete them.
const ImageUpdater* ImageUpdater::forAttributeImage(SoilDrawMode::Mode mode)
{
    static const RegularSoilAttributeImageUpdater regular;
    static const MassSoilAttributeImageUpdater mass;
    static const BulkDensitySoilAttributeImageUpdater bulkDensity;
    static const CompactOrLooseSoilAttributeImageUpdater compactOrLoose;
    static const DegreeOfCompactionSoilAttributeImageUpdater degreeOfCompaction;
    static const PorositySoilAttributeImageUpdater porosity;
    static const CohesionSoilAttributeImageUpdater cohesion;
    switch (mode)
    {
    // Both modes paint the same soil shares; they differ only in forWaterImage, which gives null
    // for the mode without water.
    case SoilDrawMode::Regular:
    case SoilDrawMode::RegularWithoutWater:
        return &regular;
    case SoilDrawMode::Mass:
        return &mass;
    case SoilDrawMode::BulkDensity:
        return &bulkDensity;
    case SoilDrawMode::CompactOrLoose:
        return &compactOrLoose;
    case SoilDrawMode::DegreeOfCompaction:
        return &degreeOfCompaction;
    case SoilDrawMode::Porosity:
        return &porosity;
    case SoilDrawMode::Cohesion:
        return &cohesion;
    // Frozen soil is painted into the water image instead, so the attribute image has no painter
    // in this mode.
    case SoilDrawMode::FrozenPercentage:
        break;
    }
    return nullptr;
}

const ImageUpdater* ImageUpdater::forWaterImage(SoilDrawMode::Mode mode)
{
    static const WaterImageUpdater water;
    static const FrozenPercentageImageUpdater frozen;
    if (mode == SoilDrawMode::Regular)
        return &water;
    if (mode == SoilDrawMode::FrozenPercentage)
        return &frozen;
    return nullptr;
}

// Writes four bytes per pixel, unlike the single-value painters. Shares of 0.5, 0.25 and 0.25 give
// 127, 63 and 63.
void RegularSoilAttributeImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row,
                                              std::size_t offset, uint8_t* image) const
{
    uint8_t* pixel = image + offset;
    const dt::SoilAttributePost& post = page.getPost(column, row);
    if (!post.hasSegments())
    {
        std::fill(pixel, pixel + 4, uint8_t(0));
        return;
    }
    const dt::SoilAttributeSegment& top = post.getTopSegment();
    // Water on top would hide the soil mix, so the layer at index 1 is read instead. A lone water
    // layer has nothing below it and is read itself.
    const dt::SoilAttributeSegment& soil =
        top.isWater() && post.getNumSegments() > 1 ? post.getSegment(1) : top;
    pixel[0] = toByte(soil.getClayPercentage() * 255.0f);
    pixel[1] = toByte(soil.getSiltPercentage() * 255.0f);
    pixel[2] = toByte(soil.getSandPercentage() * 255.0f);
    // Uses top, not soil, so water standing on the ground still shows in the alpha byte.
    pixel[3] = toByte(top.getWaterVolumePercentage() * 255.0f);
}

// Heavier is darker: 250 kg gives 255 - 127.5, stored as 127.
void MassSoilAttributeImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row,
                                           std::size_t offset, uint8_t* image) const
{
    paintTopByte(page, column, row, image + offset,
                 [](const dt::SoilAttributeSegment& s)
                 { return 255.0f - 255.0f * clamp01(s.getWetMass() * 0.002f); });
}

// Denser is darker: 1500 kg/m^3 scales to 0.75 and leaves 63.75, stored as 63.
void BulkDensitySoilAttributeImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column,
                                                  uint32_t row, std::size_t offset, uint8_t* image) const
{
    paintTopByte(page, column, row, image + offset,
                 [](const dt::SoilAttributeSegment& s)
                 { return 255.0f - 255.0f * clamp01(s.getBulkWetDensity() * 0.0005f); });
}

void CompactOrLooseSoilAttributeImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column,
                                                     uint32_t row, std::size_t offset, uint8_t* image) const
{
    paintTopByte(page, column, row, image + offset,
                 [](const dt::SoilAttributeSegment& s) { return s.isCompact() ? 0.0f : 255.0f; });
}

// Needs no clamp01, because toByte bounds the result: a degree of 0.75 gives 63, and 1.2 gives
// -51, stored as 0.
void DegreeOfCompactionSoilAttributeImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column,
                                                         uint32_t row, std::size_t offset,
                                                         uint8_t* image) const
{
    paintTopByte(page, column, row, image + offset,
                 [](const dt::SoilAttributeSegment& s)
                 { return 255.0f - s.getDegreeOfCompaction() * 255.0f; });
}

void PorositySoilAttributeImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column,
                                               uint32_t row, std::size_t offset, uint8_t* image) const
{
    paintTopByte(page, column, row, image + offset,
                 [](const dt::SoilAttributeSegment& s) { return s.getPorosity() * 255.0f; });
}

// Stronger cohesion is darker: 100 kPa gives 255 - 71.4, stored as 183, and 0 is reached from
// about 357 kPa.
void CohesionSoilAttributeImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column,
                                               uint32_t row, std::size_t offset, uint8_t* image) const
{
    paintTopByte(page, column, row, image + offset,
                 [](const dt::SoilAttributeSegment& s)
                 { return 255.0f - 255.0f * clamp01(s.getCohesion() * 0.0028f); });
}

// Writes two bytes per pixel, and clears both when the post has no layers so that no old water
// remains.
void WaterImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row,
                               std::size_t offset, uint8_t* image) const
{
    uint8_t* pixel = image + offset;
    const dt::SoilAttributePost& post = page.getPost(column, row);
    if (!post.hasSegments())
    {
        pixel[0] = pixel[1] = 0;
        return;
    }
    pixel[0] = toByte(post.getTopSegment().getFrozenPercentage() * 255.0f);
    // One metre of water gives 127; two metres or more give 255.
    pixel[1] = toByte(255.0f * clamp01(page.getWaterHeightDelta(column, row) * 0.5f));
}

// Writes the first byte only, so a water depth painted earlier into the second byte stays there.
void FrozenPercentageImageUpdater::update(const dt::SoilAttributeMap& page, uint32_t column, uint32_t row,
                                          std::size_t offset, uint8_t* image) const
{
    paintTopByte(page, column, row, image + offset,
                 [](const dt::SoilAttributeSegment& s) { return s.getFrozenPercentage() * 255.0f; });
}

} // namespace terrain
} // namespace quorvis
