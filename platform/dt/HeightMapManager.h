// Owns the grid of height pages and moves soil on it: push-down, cutting into tools, spilling, pouring
// and sliding.
#pragma once

#include "platform/dt/DynamicTerrainPageManager.h"
#include "platform/dt/HeightMapUpdate.h"
#include "platform/dt/SoilAttributeSegment.h"
#include "platform/dt/TerrainModifier.h"
#include "platform/dt/Types.h"
#include "utils/Triangle.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace quorvis
{
namespace dt
{

class HeightMap;
class HeightMapFactory;
class HeightSampler;
class PostWorkspace;
class SoilAttributeMapManager;

/// Soil moves as mass: with soil attributes every operation keeps the solids and water of the soil it moves,
/// and heights follow the soil's own volume (dug soil swells, pressed soil shrinks, by the phase
/// relations). Amounts of soil in a tool are in post-height units of loose soil (volume / post area).
///
/// Hooks for subclasses, and when the base calls them:
/// - createHeightMap (virtual) whenever a page is first needed; the base samples, asks the factory,
///   stitches and then calls addHeightMap;
/// - every height change goes through the page's virtual setHeight;
/// - commit: onDirty(page) then page->commitGrid() for each dirty page in index order, then the soil
///   manager's updateMaps when soil attributes are enabled;
/// - processGranularDisplacement: erodeToPostCallback for every post that soil slid off, then
///   applyHeightDisplacementCallback once per changed page, then postProcessGranularDisplacement;
///   pour and pushDownTerrain change posts (and let them settle) without these three hooks.
/// Pages are never deleted here; plain pages of the base factory go back to it on clear.
class HeightMapManager : public DynamicTerrainPageManager
{
public:
    /// Soil leaves an upturned tool at most this fast (m^3/s).
    static constexpr double SPILL_RATE = 2.0;

    /// Not owned; null means flat ground at height 0.
    explicit HeightMapManager(HeightSampler* sampler);
    ~HeightMapManager() override;

    bool initialize(float breadthX, float breadthY, uint32_t columns, uint32_t rows) override;
    /// Samples, makes (factory), places, stitches and adds a page; answers it.
    virtual HeightMap* createHeightMap(const DynamicTerrainPageIndex& index);
    /// Ends a change (see the class comment).
    virtual void commit();
    /// A received page with a geocentric corner and vectors; refused with a log message when the counts do
    /// not match the heights carried.
    virtual void onHeightMapUpdate(uint32_t columns, uint32_t rows, float scale, const gmtl::Vec3d& southWest,
                                   const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast,
                                   const std::vector<uint16_t>& heights);
    /// As onHeightMapUpdate with a terrain-local corner and vectors.
    virtual void onHeightMapUpdateTerrainLocal(uint32_t columns, uint32_t rows, float scale,
                                               const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
                                               const gmtl::Vec3d& southEast,
                                               const std::vector<uint16_t>& heights);
    /// Imports a terrain-local update into every page it covers (creating them), then commits.
    virtual void updateHeights(const HeightMapUpdate& update);
    /// Snaps a nearly aligned update onto the page grid, then updateHeights.
    virtual void updateHeightsTerrainLocal(HeightMapUpdate& update);
    /// Soil left a post: (slid, into a tool, height lost, the soil, the post, height of the post's top
    /// before). Does nothing here.
    virtual void erodeToPostCallback(bool slid, bool intoTool, float delta,
                                     const SoilAttributeSegment& segment, const DynamicTerrainPagePost& post,
                                     float z);
    /// Once per page changed by a displacement: the sum of |height change| of its posts (metres).
    virtual void applyHeightDisplacementCallback(float displacement, float unused, HeightMap* page);
    /// One step of granular soil movement. With a tool (triangles): the tool cuts the ground under it
    /// down to its underside; with an open entrance and an amount the soil goes into the tool up to its
    /// free capacity (*amount grows, and the soil joins the granular segment); the rest, and all of it
    /// otherwise, is pushed ahead along `direction`. An
    /// upturned tool (entrance below its centre) spills up to SPILL_RATE * dt of its amount under the
    /// entrance. `surface`, when given, is the tool's soil surface, raised or lowered with the amount.
    /// Soil then slides until no slope exceeds the repose angle of its soil (see PostWorkspace::slide),
    /// within bounds per call; the rest settles in later calls. Answers the new amount.
    virtual float processGranularDisplacement(float dt, const TerrainModifier& modifier,
                                              const float direction[3],
                                              std::vector<utility::Triangle>* surface, float* amount);
    /// Forgets every page (they are not deleted; plain pages go back to the factory).
    virtual void clear();
    /// Takes a page out of the grid and answers it (not deleted), or null; its posts leave the settling.
    virtual HeightMap* removePage(const DynamicTerrainPageIndex& index);
    /// Puts a page into the grid.
    virtual void addHeightMap(const DynamicTerrainPageIndex& index, HeightMap* page);
    /// A dirty page is about to be committed. Does nothing here.
    virtual void onDirty(HeightMap* page);
    /// Last step of processGranularDisplacement. Does nothing here.
    virtual void postProcessGranularDisplacement();

    void setHeightMapFactory(HeightMapFactory* factory);
    HeightSampler* getHeightSampler() const { return sampler; }
    HeightMap* getHeightMap(const DynamicTerrainPageIndex& index) const;
    HeightMap* getOrCreateHeightMap(const DynamicTerrainPageIndex& index);
    const std::map<DynamicTerrainPageIndex, HeightMap*>& getHeightMaps() const { return heightMaps; }

    /// Presses the terrain under a placed modifier down to its underside. The modifier's compaction share
    /// of the pressed soil is pressed into the ground beneath (top layers to compaction 1); the rest, and
    /// what the ground cannot take, forms a loose berm of that soil around the tool unless the modifier
    /// removes terrain. With testOnly nothing changes but the result is the same.
    TerrainModifiedResult pushDownTerrain(const TerrainModifier& modifier, bool testOnly = false);
    void pushDownTerrain(const TerrainModifier& modifier, TerrainModifiedResult& result,
                         bool testOnly = false);
    /// Pours `volume` m^3 as a cone of `radius` around a terrain-local point (soil of the pour composition
    /// when attributes are enabled), then lets it settle.
    virtual void pour(const gmtl::Vec3d& position, double radius, float volume);
    /// The four terrain-local corners (south-west, north-west, north-east, south-east) of a height or soil
    /// update whose corner and vectors are geocentric, as received.
    std::array<gmtl::Vec3d, 4> getLocalCorners(const PageRecordFrame& update) const;
    using DynamicTerrainPageManager::getLocalCorners;

    /// Terrain-local (x, y) of a page post, z 0.
    gmtl::Vec3d toTerrainLocal(const DynamicTerrainPagePost& post) const;
    using DynamicTerrainPageManager::toTerrainLocal;

    /// Sum of heights times post area over the posts of an inclusive global post range (each shared
    /// border post once). Global post (i, j) lies at (i * spacingX, j * spacingY).
    double getVolume(int64_t i0, int64_t j0, int64_t i1, int64_t j1);
    /// Copies a page's post (height and undisturbed surface) into the other existing pages that hold it.
    void shareBorderPost(const HeightMap& page, uint32_t column, uint32_t row);
    /// Height of global post (i, j) (its page is created when missing).
    float getPostHeight(int64_t i, int64_t j);
    /// Restores every page to the heights as loaded (through setHeight) and commits.
    void reset();

    /// Posts the last displacement or pour touched (written or slid), for statistics.
    std::size_t getLastPostsTouched() const { return lastPostsTouched; }

protected:
    friend class PostWorkspace;

    struct Location
    {
        HeightMap* page;
        uint32_t column;
        uint32_t row;
    };
    /// Primary page (created when missing) and post of a global post.
    Location locate(int64_t i, int64_t j);
    /// Writes a post, given on its primary page (toPagePost), into every existing page that holds it.
    void writePost(const DynamicTerrainPagePost& primary, float height, float undisturbed);
    /// Border posts shared with existing neighbours: the new page takes theirs, or with push gives its own.
    void stitchToNeighbors(HeightMap* page, bool push, float tolerance);
    SoilAttributeMapManager* soilManager() const;
    /// Lets the soil slide from the seeds within one call's bounds; what is left out of balance settles
    /// in the next calls.
    void settle(PostWorkspace& ws, const std::vector<std::pair<int64_t, int64_t>>& seeds);
    /// Posts that may be out of balance: those changed since the last settling and the loose posts of
    /// dirty pages. Forgets the former.
    std::vector<std::pair<int64_t, int64_t>> takeSettleSeeds();

    std::map<DynamicTerrainPageIndex, HeightMap*> heightMaps;
    HeightSampler* sampler;
    HeightMapFactory* factory;
    /// Global posts changed since the last settling; they seed the next slide.
    std::set<std::pair<int64_t, int64_t>> unsettled;
    std::size_t lastPostsTouched = 0;

private:
    std::unique_ptr<HeightSampler> ownSampler;
    std::unique_ptr<HeightMapFactory> ownFactory;
};

} // namespace dt
} // namespace quorvis
