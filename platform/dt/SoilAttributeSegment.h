// One layer of a soil column: texture, water and compaction, related by the soil phase relations.
#pragma once

namespace quorvis
{
namespace dt
{

/// A layer of soil (or water) of some thickness. Default-constructed means "no soil" (invalid).
///
/// Fractions are 0..1: clay, silt and sand are shares of the solids and sum to 1; porosity n is the
/// void share of the bulk volume; the degree of saturation Sr is the water share of the voids. Phase
/// relations used throughout: void ratio e = n / (1 - n), water volume share = n * Sr,
/// dry density = (1 - n) * rhoS, wet density = dry density + n * Sr * rhoW.
/// Compaction runs from 0 (loose, porosity at its loose value) to 1 (dense, porosity at its dense value);
/// both end values depend on the clay share.
class SoilAttributeSegment
{
public:
    static constexpr float PARTICLE_DENSITY = 2650.0f; // kg/m^3, quartz-like mineral grains
    static constexpr float WATER_DENSITY = 1000.0f;    // kg/m^3

    SoilAttributeSegment() = default;
    /// A soil layer; fractions are normalised so that they sum to 1 (all zero gives pure sand).
    SoilAttributeSegment(float clay, float silt, float sand, float degreeOfSaturation,
                         float degreeOfCompaction, float length);
    /// A layer of free water of the given thickness.
    static SoilAttributeSegment water(float length);

    bool valid() const { return isValid; }
    bool isWater() const { return isValid && waterLayer; }
    /// Water, or saturated loose soil that flows.
    bool isLiquid() const;
    bool isCompact() const { return isValid && !waterLayer && degreeOfCompaction >= 0.5f; }

    float getClayPercentage() const { return clay; }
    float getSiltPercentage() const { return silt; }
    float getSandPercentage() const { return sand; }
    float getDegreeOfSaturation() const { return degreeOfSaturation; }
    float getDegreeOfCompaction() const { return degreeOfCompaction; }
    float getFrozenPercentage() const { return frozen; }
    float getPorosity() const;
    float getVoidRatio() const;
    /// Volumetric water content n * Sr (1 for a water layer).
    float getWaterVolumePercentage() const;
    float getBulkDryDensity() const;
    float getBulkWetDensity() const;
    /// Cohesion in kPa: grows with clay, silt and compaction and falls as the soil gets wet.
    float getCohesion() const;

    /// Thickness in metres.
    float getLength() const { return length; }
    void setLength(float metres) { length = metres < 0.0f ? 0.0f : metres; }
    /// Volume and masses of the layer over one post (area in m^2).
    float getVolume(float postArea) const { return length * postArea; }
    float getClayMass(float postArea) const;
    float getSiltMass(float postArea) const;
    float getSandMass(float postArea) const;
    float getWaterMass(float postArea) const;
    float getWetMass(float postArea) const;
    /// Ground area of the post the layer lies on (m^2); the pages set it, 0 until then.
    float getPostArea() const { return postArea; }
    void setPostArea(float area) { postArea = area < 0.0f ? 0.0f : area; }
    /// Volume (m^3) and masses (kg) of the layer over its own post.
    float getVolume() const { return getVolume(postArea); }
    float getClayMass() const { return getClayMass(postArea); }
    float getSiltMass() const { return getSiltMass(postArea); }
    float getSandMass() const { return getSandMass(postArea); }
    float getWaterMass() const { return getWaterMass(postArea); }
    float getWetMass() const { return getWetMass(postArea); }

    void setDegreeOfSaturation(float value);
    void setDegreeOfCompaction(float value);
    void setFrozenPercentage(float value);

    /// Same material within a small tolerance (length not compared).
    bool sameMaterial(const SoilAttributeSegment& other) const;
    /// Mixes `other` into this layer by volume; an invalid side takes the other's material.
    void mixIn(const SoilAttributeSegment& other);

private:
    float clay = 0.0f;
    float silt = 0.0f;
    float sand = 0.0f;
    float degreeOfSaturation = 0.0f;
    float degreeOfCompaction = 0.0f;
    float frozen = 0.0f;
    float length = 0.0f;
    float postArea = 0.0f;
    bool isValid = false;
    bool waterLayer = false;
};

} // namespace dt
} // namespace quorvis
