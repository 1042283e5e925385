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
/// The degree of compaction runs from 0 (fully loose: dug, poured or slid soil, porosity at its loose
/// value) to 1 (pressed by a tool to full compaction, porosity at its dense value); undisturbed bank soil
/// lies in between, at the value its profile's swell gives. Both end porosities depend on the clay share.
/// Moving soil keeps its solids and water: loosening or pressing changes the length, mixing weights the
/// texture by solids and the water by volume.
class SoilAttributeSegment
{
public:
    static constexpr float PARTICLE_DENSITY = 2650.0f; // kg/m^3, quartz-like mineral grains
    static constexpr float WATER_DENSITY = 1000.0f;    // kg/m^3
    /// Layers at or below this degree of compaction count as loose.
    static constexpr float LOOSE_COMPACTION = 0.01f;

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
    /// Soil that was moved (dug, poured, slid) and not pressed since.
    bool isLoose() const { return isValid && !waterLayer && degreeOfCompaction <= LOOSE_COMPACTION; }
    /// Undisturbed or pressed soil: not loose.
    bool isCompact() const { return isValid && !waterLayer && degreeOfCompaction > LOOSE_COMPACTION; }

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
    /// Loose and dense porosity of this texture: the ends of the compaction scale.
    float getLoosePorosity() const;
    float getDensePorosity() const;
    /// Cohesion in kPa: the profile value of this texture (SoilProfile::forTexture) in undisturbed soil,
    /// a fifth of it when fully loose (remoulded), half as much again when fully pressed.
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
    /// Mass of the solids (clay, silt and sand) over an area.
    float getDryMass(float postArea) const { return getBulkDryDensity() * getVolume(postArea); }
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
    /// Brings the layer to another degree of compaction keeping its solids and water: the length follows
    /// the porosity. Pressing stops where the voids hold just the water. Answers the new length.
    float compactKeepingMass(float degree);
    /// compactKeepingMass(0): dug soil swells by the phase relations.
    float loosen() { return compactKeepingMass(0.0f); }
    /// The top `metres` of this layer (same material), or an invalid segment for nothing.
    SoilAttributeSegment part(float metres) const;

    /// Same material within a small tolerance (length not compared).
    bool sameMaterial(const SoilAttributeSegment& other) const;
    /// Mixes `other` into this layer keeping the solids and water of both: texture and frozen share by
    /// solids, the porosity from the summed volumes (then the compaction, clamped to its range, which may
    /// change the length). An invalid or empty side takes the other's material.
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
