/*
 * Answers flat ground by default and turns a page index into the origin and post spacing that
 * sample needs.
 */
#include "platform/dt/HeightSampler.h"

#include <algorithm>

namespace quorvis
{
namespace dt
{

void HeightSampler::sample(const gmtl::Vec3d&, float, float, utility::Grid2d<float>& heights)
{
    std::fill(heights.getValues().begin(), heights.getValues().end(), 0.0f);
}

void HeightSampler::sampleHeights(const DynamicTerrainPageIndex& index, utility::Grid2d<float>& heights)
{
    // At least 2, so the divisions below stay defined; 5 columns over a breadth of 4 give a
    // spacing of 1.
    const uint32_t columns = std::max<uint32_t>(heights.getNumColumns(), 2);
    const uint32_t rows = std::max<uint32_t>(heights.getNumRows(), 2);
    const gmtl::Vec3d origin(double(index.x) * breadthX, double(index.y) * breadthY, 0.0);
    sample(origin, breadthX / float(columns - 1), breadthY / float(rows - 1), heights);
}

} // namespace dt
} // namespace quorvis
