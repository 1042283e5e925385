/*
 * Decides whether a record's parallelogram coincides with a terrain page, moves near misses
 * exactly onto the page, and maps points into the parallelogram. Records arrive geocentric, so
 * recordToTerrainLocal has to run before the other functions, which work in terrain-local x and y.
 */
#include "platform/dt/PageGrid.h"

#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/DynamicTerrainPageManager.h"

#include <cmath>

namespace quorvis
{
namespace dt
{
namespace PageGrid
{

namespace
{
// Share of a post spacing within which a record counts as lying on the page grid.
constexpr double ALIGNMENT_TOLERANCE = 0.1;
// Share of the record's extent by which a post may lie outside it and still be taken.
constexpr double OUTSIDE_TOLERANCE = 1.0e-6;

bool nearPage(double spacingX, double spacingY, double breadthX, double breadthY, const gmtl::Vec3d& corner,
              const gmtl::Vec3d& pageOrigin, const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast)
{
    const double tolX = ALIGNMENT_TOLERANCE * spacingX;
    const double tolY = ALIGNMENT_TOLERANCE * spacingY;
    // Heights play no part. A rotated or sheared record fails because its southEast must run along
    // x and its northWest along y, each to within the tolerance.
    return std::fabs(corner[0] - pageOrigin[0]) < tolX && std::fabs(corner[1] - pageOrigin[1]) < tolY &&
           std::fabs(southEast[0] - breadthX) < tolX && std::fabs(southEast[1]) < tolY &&
           std::fabs(northWest[1] - breadthY) < tolY && std::fabs(northWest[0]) < tolX;
}
} // namespace

bool isAligned(const DynamicTerrainPage& page, uint32_t columns, uint32_t rows, const gmtl::Vec3d& corner,
               const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast)
{
    return columns == page.getNumColumns() && rows == page.getNumRows() &&
           nearPage(page.getSpacingX(), page.getSpacingY(), page.getBreadthX(), page.getBreadthY(), corner,
                    page.getOrigin(), northWest, southEast);
}

bool snapToPage(const DynamicTerrainPageManager& grid, gmtl::Vec3d& corner, gmtl::Vec3d& northWest,
                gmtl::Vec3d& southEast)
{
    const auto& spacing = grid.getPostSpacing();
    const auto& breadth = grid.getPageBreadth();
    // Half a spacing is added so that a corner slightly west or south of its page's origin is
    // looked up in that page and not in the neighbour before it.
    const DynamicTerrainPageIndex index =
        grid.toDynamicTerrainPageIndex(corner + gmtl::Vec3d(0.5 * spacing[0], 0.5 * spacing[1], 0.0));
    const gmtl::Vec3d pageOrigin = grid.toTerrainLocal(index);
    if (!nearPage(spacing[0], spacing[1], breadth[0], breadth[1], corner, pageOrigin, northWest, southEast))
        return false;
    corner = gmtl::Vec3d(pageOrigin[0], pageOrigin[1], corner[2]);
    northWest = gmtl::Vec3d(0.0, breadth[1], northWest[2]);
    southEast = gmtl::Vec3d(breadth[0], 0.0, southEast[2]);
    return true;
}

void recordToTerrainLocal(gmtl::Vec3d& corner, gmtl::Vec3d& northWest, gmtl::Vec3d& southEast)
{
    const DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
    // Kept because corner is overwritten next, while both vectors must still be added to the
    // geocentric corner. The conversion takes points, so each vector is converted as an end point
    // and the new corner subtracted.
    const gmtl::Vec3d gcc = corner;
    corner = terrain->convertGccToTerrainLocal(gcc);
    northWest = terrain->convertGccToTerrainLocal(gcc + northWest) - corner;
    southEast = terrain->convertGccToTerrainLocal(gcc + southEast) - corner;
}

bool toParallelogram(double x, double y, const gmtl::Vec3d& corner, const gmtl::Vec3d& northWest,
                     const gmtl::Vec3d& southEast, double& u, double& v)
{
    const double det = southEast[0] * northWest[1] - southEast[1] * northWest[0];
    // Written as a negation so that a NaN determinant is refused along with a zero one; u and v
    // are then left untouched.
    if (!(std::fabs(det) > 0.0))
        return false;
    const double dx = x - corner[0];
    const double dy = y - corner[1];
    // Solves the two equations by Cramer's rule. With southEast (4, 0), northWest (0, 2) and an
    // offset of (1, 1), det is 8, u is 2 / 8 = 0.25 and v is 4 / 8 = 0.5.
    u = (dx * northWest[1] - dy * northWest[0]) / det;
    v = (southEast[0] * dy - southEast[1] * dx) / det;
    const double eps = OUTSIDE_TOLERANCE;
    return u >= -eps && v >= -eps && u <= 1.0 + eps && v <= 1.0 + eps;
}

} // namespace PageGrid
} // namespace dt
} // namespace quorvis
