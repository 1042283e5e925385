/*
 * Samples the undeformed terrain into a grid of heights, one probe per cell, with columns stepping
 * along x and rows along y. A single running height links the probes, as both their start and the
 * fallback for a miss.
 */
#include "terrain/OsgHeightSampler.h"

#include "terrain/TerrainManager.h"

#include <osgUtil/LineSegmentIntersector>

namespace quorvis
{
namespace terrain
{

void OsgHeightSampler::sample(const gmtl::Vec3d& origin, float spacingX, float spacingY,
                              utility::Grid2d<float>& heights)
{
    TerrainManager* terrain = TerrainManager::instance().get();
    // Declared outside both loops, so a miss in a row's first column takes the height of the
    // previous row's last post.
    float h = float(origin[2]);
    for (uint32_t r = 0; r < heights.getNumRows(); ++r)
        for (uint32_t c = 0; c < heights.getNumColumns(); ++c)
        {
            gmtl::Vec3d probe(origin[0] + double(float(c) * spacingX),
                              origin[1] + double(float(r) * spacingY), h);
            osg::ref_ptr<osgUtil::LineSegmentIntersector> hits =
                terrain->intersectOriginalTerrain(probe, true);
            if (hits->containsIntersections())
                h = float(hits->getFirstIntersection().getWorldIntersectPoint().z());
            heights(c, r) = h;
        }
}

} // namespace terrain
} // namespace quorvis
