/*
 * Keeps contacts sorted by falling depth, so the last one is the one to replace.
 */
#include "platform/dt/Types.h"

#include <algorithm>

namespace quorvis
{
namespace dt
{

void TerrainContactPoints::offer(const TerrainContactPoint& point)
{
    // Without this return, back() would be called on an empty vector.
    if (capacity == 0)
        return;
    if (points.size() < capacity)
        points.push_back(point);
    else if (point.depth > points.back().depth)
        points.back() = point;
    else
        return;
    std::sort(points.begin(), points.end(),
              [](const TerrainContactPoint& a, const TerrainContactPoint& b) { return a.depth > b.depth; });
}

} // namespace dt
} // namespace quorvis
