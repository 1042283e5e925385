/*
 * Defines the page geometry and maps points, terrain-wide post numbers and record outlines onto
 * page indices. Breadth, post counts and spacing are set together, and the mappings rely on them
 * agreeing. Pages are half-open in these mappings: a point or post on a shared border belongs to
 * the page east or north of it. Record outlines go from getLocalCorners to getIndices, which
 * answers an empty list when it refuses one.
 */
#include "platform/dt/DynamicTerrainPageManager.h"

#include "logging/Logger.h"
#include "platform/dt/PageGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(pageManagerCategory, "dt");

// Spacing is the breadth divided by the gaps between posts, one fewer than the posts.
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
    // Fewer than two posts would leave no gap to divide the breadth by. A refused call returns
    // before any assignment, so the previous geometry stays in force.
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

namespace
{
// floor(v) as a page number; out-of-range values and non-numbers pin to the ends (0 for NaN) instead of
// overflowing the cast.
int32_t pageNumber(double v)
{
    const double f = std::floor(v);
    // Only NaN differs from itself.
    if (!(f == f))
        return 0;
    if (f <= double(INT32_MIN))
        return INT32_MIN;
    if (f >= double(INT32_MAX))
        return INT32_MAX;
    return int32_t(f);
}
} // namespace

DynamicTerrainPageIndex DynamicTerrainPageManager::toDynamicTerrainPageIndex(const gmtl::Vec3d& p) const
{
    // Rounding down rather than towards zero keeps negative points off page 0: with a breadth of
    // 10 m, x = -0.5 gives page -1 and x = 10 gives page 1.
    return DynamicTerrainPageIndex(pageNumber(p[0] / pageBreadth[0]), pageNumber(p[1] / pageBreadth[1]));
}

gmtl::Vec3d DynamicTerrainPageManager::toTerrainLocal(const DynamicTerrainPageIndex& index) const
{
    return gmtl::Vec3d(double(index.x) * pageBreadth[0], double(index.y) * pageBreadth[1], 0.0);
}

DynamicTerrainPagePost DynamicTerrainPageManager::toPagePost(int64_t i, int64_t j) const
{
    // Signed 64-bit gap counts keep the division right for negative post numbers. With 11 posts
    // per page there are 10 gaps: post -3 is column 7 of page -1, since -3 + 10 = 7, and post 10
    // is column 0 of page 1 rather than column 10 of page 0.
    const int64_t nx = gridDimensions[0] - 1;
    const int64_t ny = gridDimensions[1] - 1;
    const int64_t px = PageGrid::floorDiv(i, nx);
    const int64_t py = PageGrid::floorDiv(j, ny);
    return DynamicTerrainPagePost(DynamicTerrainPageIndex(int32_t(px), int32_t(py)), uint32_t(i - px * nx),
                                  uint32_t(j - py * ny));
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
    // The two vectors are edges measured from the south-west corner, so their sum reaches the
    // north-east one. The corners run south-west, north-west, north-east, south-east.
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
    // Pulling the box in by a hundredth of a spacing keeps border contact and small rounding
    // errors from adding neighbours. With 100 m pages and 1 m spacing, a record from 0 to 100 ends
    // at 99.99 and covers page 0 alone; unshrunk, its end would fall on page 1.
    const double shrinkX = 0.01 * postSpacing[0];
    const double shrinkY = 0.01 * postSpacing[1];
    std::vector<DynamicTerrainPageIndex> indices;
    // The negated comparisons also refuse an extent that is NaN, which a plain "less or equal"
    // test would let through.
    if (!(maxX - minX > 2 * shrinkX) || !(maxY - minY > 2 * shrinkY))
    {
        QUORVIS_LOG(pageManagerCategory, LEVEL_ERROR,
                    "Refusing a page record without extent at x " << minX << ", y " << minY);
        return indices;
    }
    // Page numbers stay in double until the checks below have passed, so the later casts to
    // int32_t cannot overflow.
    const double fx0 = std::floor((minX + shrinkX) / pageBreadth[0]);
    const double fx1 = std::floor((maxX - shrinkX) / pageBreadth[0]);
    const double fy0 = std::floor((minY + shrinkY) / pageBreadth[1]);
    const double fy1 = std::floor((maxY - shrinkY) / pageBreadth[1]);
    // A record spans a few pages at most; a huge box, or one off the page grid, is nonsense from outside.
    const double limit = double(INT32_MAX) - 1.0;
    // A difference of 64 still passes, so up to 65 pages are accepted along each axis.
    if (fx1 - fx0 > 64 || fy1 - fy0 > 64 || std::fabs(fx0) > limit || std::fabs(fx1) > limit ||
        std::fabs(fy0) > limit || std::fabs(fy1) > limit)
    {
        QUORVIS_LOG(pageManagerCategory, LEVEL_ERROR,
                    "Refusing a page record spanning x " << minX << " to " << maxX << ", y " << minY << " to "
                                                         << maxY);
        return indices;
    }
    const auto x0 = int32_t(fx0), x1 = int32_t(fx1), y0 = int32_t(fy0), y1 = int32_t(fy1);
    // The limit above keeps x1 and y1 below INT32_MAX, so the last increment of either counter
    // cannot overflow. Indices come out column by column, from south to north.
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            indices.emplace_back(x, y);
    return indices;
}

} // namespace dt
} // namespace quorvis
