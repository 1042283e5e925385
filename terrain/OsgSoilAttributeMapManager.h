// The drawing side of the data model's soil pages: received soil pages waiting in a cache, the shared
// block images the pages paint into, the soil draw mode and the soil debug geometry.
#pragma once

#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilAttributeSampler.h"
#include "terrain/PageCaches.h"
#include "terrain/SoilDrawMode.h"

#include <osg/ref_ptr>

#include <map>
#include <memory>
#include <set>

namespace quorvis
{
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace terrain
{

class OsgSoilAttributeMap;
class OsgSoilAttributeMapFactory;
class SoilAttributeMapImage;

/// Answers the data model's soil code query from the loaded terrain: the short user value "SMC" of the
/// first node the original terrain is hit at below the point, else 0. The data model's sampler takes code
/// k to its k-th soil profile, and 0 and unknown codes to the current one.
class OsgSoilAttributeSampler : public dt::SoilAttributeSampler
{
public:
    unsigned getSoilCode(const gmtl::Vec3d& point) override;
};

namespace detail
{
/// Constructed before the data-model base, which is handed the sampler.
struct SoilSamplerHolder
{
    OsgSoilAttributeSampler soilSampler;
};
} // namespace detail

/// One per process, made by the terrain manager; the data model holds it. Messages go to
/// "terrain.osgattributemap". Main thread only.
///
/// Pages are grouped in square blocks of n x n pages (n = getSqrtNumPagesPerImage). Each block has one
/// attribute and one water image of (columns x n) by (rows x n) pixels; page (x, y) lies in block
/// (x / n, y / n), divided as unsigned 32-bit numbers (so x = -1 lies in block 134217727, in its last
/// page column), at pixel ((x - n bx) columns, (y - n by) rows). Pages paint into their block's images
/// (updateAttributeImage, updateWaterImage), which are uploaded at most once each per updateMaps.
class OsgSoilAttributeMapManager : private detail::SoilSamplerHolder, public dt::SoilAttributeMapManager
{
public:
    /// Block indices: (x / n, y / n), ordered by x, then y.
    using BlockIndex = dt::DynamicTerrainPageIndex;

    OsgSoilAttributeMapManager();
    ~OsgSoilAttributeMapManager() override;

    /// A received soil page from the prefetch cache (unless this station is the soil server), else sampled
    /// by the data model. A cached record whose counts do not match this manager's grid is dropped with a
    /// WARN and the page is sampled.
    dt::SoilAttributeMap* createSoilAttributeMap(const dt::DynamicTerrainPageIndex& index) override;
    using dt::SoilAttributeMapManager::createSoilAttributeMap;
    /// Every page's update, then one upload of each block image painted since the last call.
    void updateMaps() override;
    /// Takes the soil textures off the height pages, deletes the block images and every page.
    void clear() override;
    /// Deletes the page; always answers null. The block's images stay for its other pages.
    dt::SoilAttributeMap* removePage(const dt::DynamicTerrainPageIndex& index) override;
    /// The data model's add, then the page binds its textures when its height page is there.
    void addSoilAttributeMap(dt::SoilAttributeMap* page) override;

    /// Makes and owns the pages.
    const OsgSoilAttributeMapFactory& getSoilAttributeMapFactory() const { return *pageFactory; }
    /// Received soil pages waiting for the terrain to need them.
    virtual SoilAttributeMapCache& getPrefetchedSoilAttributeMapCache()
    {
        return prefetchedSoilAttributeMapCache;
    }
    /// Where the soil pages' debug geometry goes; null switches it off.
    virtual void setDebugGeometry(osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator);
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> getDebugGeometry() const;
    /// Redraws the debug geometry when a generator is set.
    virtual void updateDebugGeometry();
    /// Side of a block in pages. 0 is refused with a WARN (the value stays). Set it before soil pages are
    /// drawn: existing images keep the size they were made with.
    virtual void setSqrtNumPagesPerImage(unsigned pages);
    virtual unsigned getSqrtNumPagesPerImage() const { return sqrtNumPagesPerImage; }

    /// A received soil page (geocentric corner and vectors), applied by the data model.
    virtual void onSoilAttributeMapUpdate(const KDIS::PDU::Soil_Attribute_Map_PDU& pdu);
    using dt::SoilAttributeMapManager::onSoilAttributeMapUpdate;

    /// The page at the index paints its pixels of its block's attribute (water) image, which is then
    /// uploaded at the next updateMaps; nothing happens without a page there.
    virtual void updateAttributeImage(const dt::DynamicTerrainPageIndex& index);
    virtual void updateWaterImage(const dt::DynamicTerrainPageIndex& index);
    /// Both images of every page, in index order.
    virtual void updateImages();
    /// The block image of a page, made (every byte 179) on first use.
    virtual SoilAttributeMapImage* getAttributeImage(const dt::DynamicTerrainPageIndex& index);
    virtual SoilAttributeMapImage* getWaterImage(const dt::DynamicTerrainPageIndex& index);
    /// Pixel at which the page's rectangle starts in its block's images.
    virtual void getImageOffset(const dt::DynamicTerrainPageIndex& index, uint32_t& x, uint32_t& y) const;
    virtual SoilDrawMode::Mode getSoilDrawMode() const { return soilDrawMode; }
    /// What the pages paint from their next repaint on.
    virtual void setSoilDrawMode(SoilDrawMode::Mode mode) { soilDrawMode = mode; }

    /// Blocks painted and not yet uploaded.
    const std::set<BlockIndex>& getPendingAttributeBlocks() const { return pendingAttributeBlocks; }
    const std::set<BlockIndex>& getPendingWaterBlocks() const { return pendingWaterBlocks; }

protected:
    virtual void refreshDebugGeometry();
    virtual BlockIndex getSoilAttributeImageMapIndex(const dt::DynamicTerrainPageIndex& index) const;
    virtual SoilAttributeMapImage*
    getSoilAttributeImage(std::map<BlockIndex, std::unique_ptr<SoilAttributeMapImage>>& images,
                          const dt::DynamicTerrainPageIndex& index);
    virtual void uploadAttributeTexture(const dt::DynamicTerrainPageIndex& index);
    virtual void uploadWaterTexture(const dt::DynamicTerrainPageIndex& index);

private:
    /// The page at the index when it is one of this terrain's pages.
    OsgSoilAttributeMap* getOsgSoilAttributeMap(const dt::DynamicTerrainPageIndex& index) const;
    /// A page made from a cached record, or null when the record does not fit this manager's grid.
    dt::SoilAttributeMap* createFromCachedRecord(const dt::DynamicTerrainPageIndex& index,
                                                 const KDIS::PDU::Soil_Attribute_Map_PDU& pdu);
    /// The first page of a block: the one whose upload stands for the block.
    dt::DynamicTerrainPageIndex firstPageOf(const BlockIndex& block) const;

    std::unique_ptr<OsgSoilAttributeMapFactory> pageFactory;
    SoilAttributeMapCache prefetchedSoilAttributeMapCache;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> debugGeometry;
    unsigned sqrtNumPagesPerImage = 32;
    std::map<BlockIndex, std::unique_ptr<SoilAttributeMapImage>> attributeImages;
    std::map<BlockIndex, std::unique_ptr<SoilAttributeMapImage>> waterImages;
    std::set<BlockIndex> pendingAttributeBlocks;
    std::set<BlockIndex> pendingWaterBlocks;
    SoilDrawMode::Mode soilDrawMode = SoilDrawMode::Regular;
};

} // namespace terrain
} // namespace quorvis
