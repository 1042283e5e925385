// Owns the grid of soil pages: soil columns under the height posts, soil profiles, the composition of
// poured soil and the soil last dug.
#pragma once

#include "platform/dt/DynamicTerrainPageManager.h"
#include "platform/dt/SoilAttributeSegment.h"
#include "platform/dt/SoilProfile.h"
#include "platform/dt/Types.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace dt
{

class SoilAttributeMap;
class SoilAttributeMapFactory;
class SoilAttributeMapUpdate;
class SoilAttributeSampler;

/// Soil pages use the height pages' grid. Pages are created through the virtual createSoilAttributeMap
/// (sample, factory, stitch, addSoilAttributeMap) and never deleted here; plain pages of the base
/// factory go back to it on clear. While attributes are disabled the height manager leaves soil alone.
class SoilAttributeMapManager : public DynamicTerrainPageManager
{
public:
    /// Not owned; null means a sampler of the profiles in use (SoilProfile::all).
    explicit SoilAttributeMapManager(SoilAttributeSampler* sampler);
    ~SoilAttributeMapManager() override;

    bool initialize(float breadthX, float breadthY, uint32_t columns, uint32_t rows) override;
    virtual SoilAttributeMap* createSoilAttributeMap(const DynamicTerrainPageIndex& index);
    /// The page holding a terrain-local point.
    virtual SoilAttributeMap* createSoilAttributeMap(const gmtl::Vec3d& terrainLocal);
    /// Per-update hook: every page's update(). Called by the height manager's commit.
    virtual void updateMaps();
    virtual void clear();
    virtual SoilAttributeMap* removePage(const DynamicTerrainPageIndex& index);
    /// A received soil page with a geocentric corner and vectors; refused with a log message when its
    /// counts do not match what it carries.
    virtual void onSoilAttributeMapUpdate(uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWest,
                                          const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast,
                                          uint8_t numAttributes, uint32_t maxSegmentMass,
                                          uint32_t maxSegmentLength, const std::vector<uint8_t>& numSegments,
                                          const std::vector<uint16_t>& segmentLengths,
                                          const std::vector<uint8_t>& attributeValues,
                                          const std::vector<uint8_t>& attributeTypes);
    virtual void onSoilAttributeMapUpdateTerrainLocal(
        uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
        const gmtl::Vec3d& southEast, uint8_t numAttributes, uint32_t maxSegmentMass,
        uint32_t maxSegmentLength, const std::vector<uint8_t>& numSegments,
        const std::vector<uint16_t>& segmentLengths, const std::vector<uint8_t>& attributeValues,
        const std::vector<uint8_t>& attributeTypes);
    /// Imports a terrain-local update into every page it covers (creating them).
    virtual void updateAttributes(const SoilAttributeMapUpdate& update);
    /// Snaps a nearly aligned update onto the page grid, then updateAttributes.
    virtual void updateAttributesTerrainLocal(SoilAttributeMapUpdate& update);
    virtual void addSoilAttributeMap(SoilAttributeMap* page);

    void setSoilAttributeMapFactory(SoilAttributeMapFactory* factory);
    SoilAttributeSampler* getSoilAttributeSampler() const { return sampler; }
    SoilAttributeMap* getSoilAttributeMap(const DynamicTerrainPageIndex& index) const;
    SoilAttributeMap* getOrCreateSoilAttributeMap(const DynamicTerrainPageIndex& index);
    const std::map<DynamicTerrainPageIndex, SoilAttributeMap*>& getSoilAttributeMaps() const
    {
        return soilMaps;
    }
    /// Border posts shared with existing neighbours: the page takes theirs, or with push gives its own.
    void stitchToNeighbors(SoilAttributeMap* page, bool push, bool update);

    bool getAttributesEnabled() const { return attributesEnabled; }
    void setAttributesEnabled(bool value) { attributesEnabled = value; }
    /// Whether the page at index has attribute (water) changes not yet repainted.
    bool getAttributesUpdated(const DynamicTerrainPageIndex& index) const;
    bool getWaterUpdated(const DynamicTerrainPageIndex& index) const;

    /// Composition of poured soil: fractions of the solids (normalised when used) and the degree of
    /// saturation, all 0..1.
    void setPourClayPercentage(float value);
    void setPourSiltPercentage(float value);
    void setPourSandPercentage(float value);
    void setPourDegreeOfSaturation(float value);
    float getPourClayPercentage() const { return pourClay; }
    float getPourSiltPercentage() const { return pourSilt; }
    float getPourSandPercentage() const { return pourSand; }
    float getPourDegreeOfSaturation() const { return pourSaturation; }
    /// Water share of the poured soil's volume (porosity times saturation).
    float getPourWaterVolumePercentage() const;
    /// A loose layer of the pour composition.
    SoilAttributeSegment getPourSegment(float length) const;

    /// The soil last taken into a tool (invalid when none since the last reset).
    const SoilAttributeSegment& getGranularAttributeSegment() const { return granular; }
    void resetGranularAttributeSegment() { granular = SoilAttributeSegment(); }
    /// Mixes newly dug soil into the granular segment.
    void addGranularSoil(const SoilAttributeSegment& soil);
    /// Takes `metres` of the granular segment out (soil leaving the tool); answers that soil.
    SoilAttributeSegment takeGranularSoil(float metres);

    /// Selects the profile new pages are sampled from; an unknown name selects "default" (logged).
    void setCurrentSoilProfile(const std::string& name);
    /// The selected profile among those in use (SoilProfile::all), "default" when it is no longer there.
    const SoilProfile* getCurrentSoilProfile() const;

    /// k and m: pages get 2k + 1 attributes a layer and at most m layers a post. Settings whose page
    /// records would exceed PageRecordSize::LIMIT are refused (false, with an ERROR), as are such
    /// geometries in initialize.
    bool setAttributeSettings(unsigned k, unsigned m);
    /// Whether soil records of that size fit the limit; logs an ERROR naming it when not.
    static bool recordFits(uint32_t columns, uint32_t rows, unsigned k, unsigned m);
    unsigned getAttributePairs() const { return attributePairs; }
    unsigned getMaxSegmentsPerPost() const { return maxSegmentsPerPost; }

    /// Soil operations on global posts (see PostWorkspace), applied to every page holding the post.
    /// takeSoil answers the soil as it lay; putSoil answers how much the column grew (metres).
    SoilAttributeSegment takeSoil(int64_t i, int64_t j, float metres);
    float putSoil(int64_t i, int64_t j, const SoilAttributeSegment& soil);
    /// SoilAttributePost::pressTop at a post; answers the shortening it could not give.
    float pressSoil(int64_t i, int64_t j, float metres);
    SoilAttributeSegment getTopSegment(int64_t i, int64_t j);
    /// Restores every page's columns from its profile.
    void reset();

protected:
    template <typename Operation> void applyToPost(int64_t i, int64_t j, Operation operation);

    std::map<DynamicTerrainPageIndex, SoilAttributeMap*> soilMaps;
    SoilAttributeSampler* sampler;
    SoilAttributeMapFactory* factory;

private:
    std::unique_ptr<SoilAttributeSampler> ownSampler;
    std::unique_ptr<SoilAttributeMapFactory> ownFactory;
    bool attributesEnabled = false;
    float pourClay = 0.2f;
    float pourSilt = 0.4f;
    float pourSand = 0.4f;
    float pourSaturation = 0.3f;
    SoilAttributeSegment granular;
    std::string currentProfile = "default";
    unsigned attributePairs = 1;
    unsigned maxSegmentsPerPost = 4;
};

} // namespace dt
} // namespace quorvis
