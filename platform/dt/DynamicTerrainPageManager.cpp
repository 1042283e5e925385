#include "platform/dt/DynamicTerrainPageManager.h"

#include "logging/Logger.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(pageManagerCategory, "dt");

DynamicTerrainPageManager::DynamicTerrainPageManager()
    : gridDimensions{DEFAULT_POSTS_PER_PAGE, DEFAULT_POSTS_PER_PAGE}, pageBreadth{DEFAULT_PAGE_BREADTH,
                                                                                  DEFAULT_PAGE_BREADTH},
      postSpacing{DEFAULT_PAGE_BREADTH / (DEFAULT_POSTS_PER_PAGE - 1),
                  DEFAULT_PAGE_BREADTH / (DEFAULT_POSTS_PER_PAGE - 1)}
{
}

bool DynamicTerrainPageManager::initialize(float breadthX, float breadthY, uint32_t columns, uint32_t rows)
{
    const bool breadthOk =
        std::isfinite(breadthX) && std::isfinite(breadthY) && breadthX > 0.0f && breadthY > 0.0f;
    if (!breadthOk || columns < 2 || rows < 2 || columns > 255 || rows > 255)
    {
        QUORVIS_LOG(pageManagerCategory, LEVEL_ERROR,
                    "Refusing page geometry " << breadthX << " x " << breadthY << " m with " << columns
                                              << " x " << rows << " posts");
        return false;
    }
    gridDimensions = {columns, rows};
    pageBreadth = {breadthX, breadthY};
    postSpacing = {breadthX / float(columns - 1), breadthY / float(rows - 1)};
    return true;
}

DynamicTerrainPageIndex DynamicTerrainPageManager::toDynamicTerrainPageIndex(const gmtl::Vec3d& p) const
{
    return DynamicTerrainPageIndex(int32_t(std::floor(p[0] / pageBreadth[0])),
                                   int32_t(std::floor(p[1] / pageBreadth[1])));
}

gmtl::Vec3d DynamicTerrainPageManager::toTerrainLocal(const DynamicTerrainPageIndex& index) const
{
    return gmtl::Vec3d(double(index.x) * pageBreadth[0], double(index.y) * pageBreadth[1], 0.0);
}

gmtl::Vec3d DynamicTerrainPageManager::toPageLocal(const gmtl::Vec3d& p,
                                                   const DynamicTerrainPageIndex& index) const
{
    return p - toTerrainLocal(index);
}

std::array<gmtl::Vec3d, 4> DynamicTerrainPageManager::getLocalCorners(const gmtl::Vec3d& southWest,
                                                                      const gmtl::Vec3d& northWest,
                                                                      const gmtl::Vec3d& southEast)
{
    return {southWest, southWest + northWest, southWest + northWest + southEast, southWest + southEast};
}

std::vector<DynamicTerrainPageIndex>
DynamicTerrainPageManager::getIndices(const std::array<gmtl::Vec3d, 4>& corners) const
{
    double minX = corners[0][0], maxX = corners[0][0], minY = corners[0][1], maxY = corners[0][1];
    for (const gmtl::Vec3d& c : corners)
    {
        minX = std::min(minX, c[0]);
        maxX = std::max(maxX, c[0]);
        minY = std::min(minY, c[1]);
        maxY = std::max(maxY, c[1]);
    }
    const double shrinkX = 0.01 * postSpacing[0];
    const double shrinkY = 0.01 * postSpacing[1];
    std::vector<DynamicTerrainPageIndex> indices;
    if (!(maxX - minX > 2 * shrinkX) || !(maxY - minY > 2 * shrinkY))
        return indices;
    const auto x0 = int32_t(std::floor((minX + shrinkX) / pageBreadth[0]));
    const auto x1 = int32_t(std::floor((maxX - shrinkX) / pageBreadth[0]));
    const auto y0 = int32_t(std::floor((minY + shrinkY) / pageBreadth[1]));
    const auto y1 = int32_t(std::floor((maxY - shrinkY) / pageBreadth[1]));
    // A record never spans more than a few pages; a huge box is nonsense from outside.
    if (int64_t(x1) - x0 > 64 || int64_t(y1) - y0 > 64)
    {
        QUORVIS_LOG(pageManagerCategory, LEVEL_ERROR,
                    "Refusing a page record spanning " << (int64_t(x1) - x0 + 1) << " x "
                                                       << (int64_t(y1) - y0 + 1) << " pages");
        return indices;
    }
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            indices.emplace_back(x, y);
    return indices;
}

} // namespace dt
} // namespace quorvis
