// Fills new height pages from the terrain as loaded, by vertical intersections.
#pragma once

#include "platform/dt/HeightSampler.h"

namespace quorvis
{
namespace terrain
{

/// Probes the original (undeformed) terrain through the terrain manager, post by post, row by row. A
/// post that no probe hits keeps the previous post's height (the origin's height for the first one), and
/// each probe starts from the previous post's height, so runs of misses do not drift.
class OsgHeightSampler : public dt::HeightSampler
{
public:
    void sample(const gmtl::Vec3d& origin, float spacingX, float spacingY,
                utility::Grid2d<float>& heights) override;
};

} // namespace terrain
} // namespace quorvis
