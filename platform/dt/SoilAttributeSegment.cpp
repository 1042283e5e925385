#include "platform/dt/SoilAttributeSegment.h"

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

// Porosity of loose and of dense soil; clayey soils hold more voids at both ends.
float loosePorosity(float clay)
{
    return 0.45f + 0.10f * clay;
}
float densePorosity(float clay)
{
    return 0.28f + 0.12f * clay;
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
    return loosePorosity(clay) + degreeOfCompaction * (densePorosity(clay) - loosePorosity(clay));
}

float SoilAttributeSegment::getVoidRatio() const
{
    const float n = getPorosity();
    return n >= 1.0f ? 0.0f : n / (1.0f - n);
}

float SoilAttributeSegment::getWaterVolumePercentage() const
{
    return getPorosity() * degreeOfSaturation;
}

float SoilAttributeSegment::getBulkDryDensity() const
{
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
    // Apparent cohesion: clay binds most, silt a little, sand not at all; compaction and moderate
    // moisture raise it, saturation removes most of it.
    const float texture = clay * 450.0f + silt * 80.0f;
    const float compaction = 0.15f + 0.85f * degreeOfCompaction;
    const float moisture = 1.0f - 0.8f * degreeOfSaturation * degreeOfSaturation;
    return texture * compaction * moisture * (1.0f - 0.5f * frozen) + frozen * 1000.0f;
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

void SoilAttributeSegment::mixIn(const SoilAttributeSegment& other)
{
    if (!other.isValid || other.length <= 0.0f)
        return;
    if (!isValid || length <= 0.0f)
    {
        const float area = postArea;
        *this = other;
        if (area > 0.0f)
            postArea = area;
        return;
    }
    const float total = length + other.length;
    const float a = length / total;
    const float b = other.length / total;
    if (waterLayer != other.waterLayer)
    {
        // Water into soil (or soil into water) becomes wetter soil.
        const SoilAttributeSegment& soil = waterLayer ? other : *this;
        const float soilShare = waterLayer ? b : a;
        SoilAttributeSegment mixed = soil;
        mixed.degreeOfSaturation =
            clamp01(soil.degreeOfSaturation + (1.0f - soilShare) / std::max(soil.getPorosity(), 0.01f));
        mixed.degreeOfCompaction = 0.0f;
        mixed.length = total;
        mixed.postArea = postArea > 0.0f ? postArea : other.postArea;
        *this = mixed;
        return;
    }
    clay = a * clay + b * other.clay;
    silt = a * silt + b * other.silt;
    sand = a * sand + b * other.sand;
    degreeOfSaturation = a * degreeOfSaturation + b * other.degreeOfSaturation;
    degreeOfCompaction = a * degreeOfCompaction + b * other.degreeOfCompaction;
    frozen = a * frozen + b * other.frozen;
    length = total;
}

} // namespace dt
} // namespace quorvis
