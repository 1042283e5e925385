// The drawing side of the data model's soil pages: the cache of received soil pages, the image blocks'
// size and the soil debug geometry.
#pragma once

#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilAttributeSampler.h"
#include "terrain/PageCaches.h"

#include <osg/ref_ptr>

namespace quorvis
{
namespace sceneutils
{
class SimpleGeometryGenerator;
}

namespace terrain
{

/// Answers the data model's soil code query from the loaded terrain: the short user value "SMC" of the
/// first node the original terrain is hit at below the point, else 0.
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
class OsgSoilAttributeMapManager : private detail::SoilSamplerHolder, public dt::SoilAttributeMapManager
{
public:
    OsgSoilAttributeMapManager();
    ~OsgSoilAttributeMapManager() override;

    /// Received soil pages waiting for the terrain to need them.
    virtual SoilAttributeMapCache& getPrefetchedSoilAttributeMapCache()
    {
        return prefetchedSoilAttributeMapCache;
    }
    /// Where the soil pages' debug geometry goes; null switches it off.
    virtual void setDebugGeometry(osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator);
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> getDebugGeometry() const;
    /// Side of a block of pages sharing one attribute and one water image; at least 1 (0 is taken as 1).
    virtual void setSqrtNumPagesPerImage(unsigned pages) { sqrtNumPagesPerImage = pages ? pages : 1; }
    virtual unsigned getSqrtNumPagesPerImage() const { return sqrtNumPagesPerImage; }
    /// Repaint the page's pixels of its block's attribute (water) image. Nothing to repaint until soil
    /// pages are drawn: a page that is missing or not drawn changes nothing.
    virtual void updateAttributeImage(const dt::DynamicTerrainPageIndex& index);
    virtual void updateWaterImage(const dt::DynamicTerrainPageIndex& index);

private:
    SoilAttributeMapCache prefetchedSoilAttributeMapCache;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> debugGeometry;
    unsigned sqrtNumPagesPerImage = 32;
};

} // namespace terrain
} // namespace quorvis
