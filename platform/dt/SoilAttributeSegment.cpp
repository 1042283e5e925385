/*
 * Does the soil arithmetic of a single layer: porosity comes from clay share and compaction, and
 * densities, masses and water content are worked out from it on demand, not stored. Pressing,
 * loosening and mixing first turn layers into metres of solids and of water, settle a new
 * porosity, and then work length, compaction and saturation back from those amounts. Cohesion
 * alone looks outside the layer, to the soil profile of the nearest texture.
 */
#include "platform/dt/SoilAttributeSegment.h"

#include "platform/dt/SoilProfile.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

namespace
{
float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Porosity of loose (dumped) and of fully pressed soil; clayey soils hold more voids at both ends, and
// loosen more when dug.
float loosePorosity(float clay)
{
    return 0.45f + 0.15f * clay;
}
// For clay shares of 0 to 1 this stays 0.17 to 0.25 below loosePorosity, so the divisions by their
// difference elsewhere never meet a zero.
float densePorosity(float clay)
{
    return 0.28f + 0.07f * clay;
}
} // namespace

SoilAttributeSegment::SoilAttributeSegment(float clayShare, float siltShare, float sandShare,
                                           float saturation, float compaction, float metres)
    : degreeOfSaturation(clamp01(saturation)), degreeOfCompaction(clamp01(compaction)), isValid(true)
{
    clayShare = std::max(0.0f, clayShare);
    siltShare = std::max(0.0f, siltShare);
    sandShare = std::max(0.0f, sandShare);
    const float sum = clayShare + siltShare + sandShare;
    if (sum <= 0.0f)
        sandShare = 1.0f;
    // Shares of 2, 1 and 1 become 0.5, 0.25 and 0.25; the 1 avoids dividing by zero when no share
    // is positive.
    const float total = sum <= 0.0f ? 1.0f : sum;
    clay = clayShare / total;
    silt = siltShare / total;
    sand = sandShare / total;
    setLength(metres);
}

SoilAttributeSegment SoilAttributeSegment::water(float metres)
{
    SoilAttributeSegment segment;
    segment.isValid = true;
    segment.waterLayer = true;
    segment.degreeOfSaturation = 1.0f;
    segment.setLength(metres);
    return segment;
}

// The compaction limit here is wider than LOOSE_COMPACTION: a saturated layer at 0.05 counts as
// liquid although isLoose() is false for it.
bool SoilAttributeSegment::isLiquid() const
{
    return isWater() || (isValid && degreeOfSaturation >= 0.99f && degreeOfCompaction < 0.1f);
}

float SoilAttributeSegment::getPorosity() const
{
    if (!isValid)
        return 0.0f;
    if (waterLayer)
        return 1.0f;
    // Linear between the two ends: clay 0.2 gives 0.48 loose and 0.294 dense, so compaction 0.5
    // gives 0.387.
    return loosePorosity(clay) + degreeOfCompaction * (densePorosity(clay) - loosePorosity(clay));
}

float SoilAttributeSegment::getLoosePorosity() const
{
    return waterLayer ? 1.0f : loosePorosity(clay);
}

float SoilAttributeSegment::getDensePorosity() const
{
    return waterLayer ? 1.0f : densePorosity(clay);
}

float SoilAttributeSegment::getVoidRatio() const
{
    const float n = getPorosity();
    // Free water has porosity 1 and no solids, so the ratio would divide by zero; it answers 0
    // instead.
    return n >= 1.0f ? 0.0f : n / (1.0f - n);
}

float SoilAttributeSegment::getWaterVolumePercentage() const
{
    return getPorosity() * degreeOfSaturation;
}

float SoilAttributeSegment::getBulkDryDensity() const
{
    // An invalid segment has porosity 0, which alone would read as solid grain, so its particle
    // density is taken as 0.
    return (1.0f - getPorosity()) * (isValid ? PARTICLE_DENSITY : 0.0f);
}

float SoilAttributeSegment::getBulkWetDensity() const
{
    return getBulkDryDensity() + getWaterVolumePercentage() * WATER_DENSITY;
}

float SoilAttributeSegment::getCohesion() const
{
    if (!isValid || waterLayer)
        return 0.0f;
    const SoilProfile& profile = SoilProfile::forTexture(clay, silt, sand);
    const float bank = profile.getBankCompaction(clay);
    float state = 1.0f;
    // Two straight lines meet at the bank value, where the factor is 1: with bank 0.5, compaction
    // 0.25 gives 0.6 and 0.75 gives 1.25. The comparisons also guard the divisions, since a bank
    // of 0 never enters the first branch and a bank of 1 never enters the second.
    if (degreeOfCompaction < bank)
        state = 0.2f + 0.8f * degreeOfCompaction / bank;
    else if (bank < 1.0f)
        state = 1.0f + 0.5f * (degreeOfCompaction - bank) / (1.0f - bank);
    const float soil = profile.getParameters().cohesion * state;
    // Frost replaces up to half of the soil's own cohesion and adds up to 1000 kPa.
    return soil * (1.0f - 0.5f * frozen) + frozen * 1000.0f;
}

float SoilAttributeSegment::getClayMass(float postArea) const
{
    return getBulkDryDensity() * clay * getVolume(postArea);
}
float SoilAttributeSegment::getSiltMass(float postArea) const
{
    return getBulkDryDensity() * silt * getVolume(postArea);
}
float SoilAttributeSegment::getSandMass(float postArea) const
{
    return getBulkDryDensity() * sand * getVolume(postArea);
}
float SoilAttributeSegment::getWaterMass(float postArea) const
{
    return getWaterVolumePercentage() * WATER_DENSITY * getVolume(postArea);
}
float SoilAttributeSegment::getWetMass(float postArea) const
{
    return getBulkWetDensity() * getVolume(postArea);
}

void SoilAttributeSegment::setDegreeOfSaturation(float value)
{
    degreeOfSaturation = clamp01(value);
}
void SoilAttributeSegment::setDegreeOfCompaction(float value)
{
    degreeOfCompaction = clamp01(value);
}
void SoilAttributeSegment::setFrozenPercentage(float value)
{
    frozen = clamp01(value);
}

bool SoilAttributeSegment::sameMaterial(const SoilAttributeSegment& other) const
{
    const float eps = 0.02f;
    return isValid == other.isValid && waterLayer == other.waterLayer && std::fabs(clay - other.clay) < eps &&
           std::fabs(silt - other.silt) < eps && std::fabs(sand - other.sand) < eps &&
           std::fabs(degreeOfSaturation - other.degreeOfSaturation) < eps &&
           std::fabs(degreeOfCompaction - other.degreeOfCompaction) < eps &&
           std::fabs(frozen - other.frozen) < eps;
}

// Solids and water are fixed in metres first, and every later value derives from them. For 1 m of
// loose soil with clay 0.2 and saturation 0.5, solids are 0.52 and water 0.24; degree 1 asks for
// porosity 0.294, but the water needs 0.24 / 0.76 = 0.316. The layer therefore stops at 0.76 m,
// saturated, with compaction about 0.88.
float SoilAttributeSegment::compactKeepingMass(float degree)
{
    if (!isValid || waterLayer || length <= 0.0f)
        return length;
    const float n = getPorosity();
    const float solids = length * (1.0f - n);
    const float water = length * n * degreeOfSaturation;
    const float nl = loosePorosity(clay);
    const float nd = densePorosity(clay);
    float target = nl + clamp01(degree) * (nd - nl);
    // The voids cannot hold less than the water: n >= water / (water + solids).
    const float least = water / (water + solids);
    if (target < least)
        target = least;
    degreeOfCompaction = clamp01((nl - target) / (nl - nd));
    length = solids / (1.0f - target);
    degreeOfSaturation = target > 0.0f ? clamp01(water / (target * length)) : 0.0f;
    return length;
}

// This layer is not shortened and metres is not capped at its length, so the caller must see to
// both.
SoilAttributeSegment SoilAttributeSegment::part(float metres) const
{
    if (!isValid || metres <= 0.0f)
        return SoilAttributeSegment();
    SoilAttributeSegment piece = *this;
    piece.setLength(metres);
    return piece;
}

void SoilAttributeSegment::mixIn(const SoilAttributeSegment& other)
{
    if (!other.isValid || other.length <= 0.0f)
        return;
    if (!isValid || length <= 0.0f)
    {
        // Taking over the other's material must not move the layer to another post, so an area
        // already set here survives the copy.
        const float area = postArea;
        *this = other;
        if (area > 0.0f)
            postArea = area;
        return;
    }
    const float total = length + other.length;
    const float n1 = getPorosity();
    const float n2 = other.getPorosity();
    const float s1 = length * (1.0f - n1);
    const float s2 = other.length * (1.0f - n2);
    const float solids = s1 + s2;
    const float water = length * n1 * degreeOfSaturation + other.length * n2 * other.degreeOfSaturation;
    // Only water has porosity 1, so no solids means both sides are water; returning here avoids
    // dividing by zero below.
    if (solids <= 0.0f)
    {
        length = total; // water into water
        return;
    }
    // A water layer has no solids and so weighs 0, which keeps its zero texture from diluting the
    // soil's shares.
    const float a = s1 / solids;
    const float b = s2 / solids;
    clay = a * clay + b * other.clay;
    silt = a * silt + b * other.silt;
    sand = a * sand + b * other.sand;
    frozen = a * frozen + b * other.frozen;
    waterLayer = false;
    // The porosity of the summed volumes, as a degree of compaction of the mixed texture.
    const float nl = loosePorosity(clay);
    const float nd = densePorosity(clay);
    // Pouring 0.1 m of water onto 0.1 m of loose soil with clay 0.2 gives 1 - 0.052 / 0.2 = 0.74,
    // above the loose porosity of 0.48. Compaction is then clamped to 0 and the length comes back
    // to 0.052 / 0.52 = 0.1 m. Without clamping the length is simply the sum of both.
    const float n = 1.0f - solids / total;
    degreeOfCompaction = clamp01((nl - n) / (nl - nd));
    const float porosity = nl + degreeOfCompaction * (nd - nl);
    length = solids / (1.0f - porosity);
    // Water beyond the voids (free water poured into soil) drains away.
    degreeOfSaturation = clamp01(water / (porosity * length));
    if (postArea <= 0.0f)
        postArea = other.postArea;
}

} // namespace dt
} // namespace quorvis
