// Supplies the heights of a new page from the terrain as loaded.
#pragma once

#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"
#include "utils/Grid2d.h"

namespace quorvis
{
namespace dt
{

/// Subclasses answer sample() from the loaded terrain; the base answers flat ground at height 0.
class HeightSampler
{
public:
    virtual ~HeightSampler() = default;
    /// Fills every post of `heights`: post (c, r) lies at origin + (c * spacingX, r * spacingY).
    virtual void sample(const gmtl::Vec3d& origin, float spacingX, float spacingY,
                        utility::Grid2d<float>& heights);

    /// Samples the page `index` at the resolution of `heights` (any size of at least 2 x 2 posts) over
    /// the page breadth set by the manager.
    void sampleHeights(const DynamicTerrainPageIndex& index, utility::Grid2d<float>& heights);
    void setPageBreadth(float x, float y)
    {
        breadthX = x;
        breadthY = y;
    }

private:
    float breadthX = 4.0f;
    float breadthY = 4.0f;
};

} // namespace dt
} // namespace quorvis
