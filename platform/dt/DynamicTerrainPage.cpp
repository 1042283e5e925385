/*
 * Converts between terrain-local metres, page-local metres and post coordinates for one page,
 * using the origin and spacing fixed from its index. The grid conversions do not clamp, so points
 * outside the page give coordinates outside its grid; nearestPost is the step that brings them
 * back in.
 */
#include "platform/dt/DynamicTerrainPage.h"

#include "platform/dt/DynamicTerrainPagePduData.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

// Pages are one post fewer apart than they have posts, because neighbours share a border. Index -2
// with 11 columns spaced 0.5 m starts at -2 * 0.5 * 10 = -10 m. A page with a single column or row
// steps by one spacing.
DynamicTerrainPage::DynamicTerrainPage(const DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                                       uint32_t columns, uint32_t rows)
    : index(index), origin(double(index.x) * spacingX * (columns > 1 ? columns - 1 : 1),
                           double(index.y) * spacingY * (rows > 1 ? rows - 1 : 1), 0.0),
      spacingX(spacingX), spacingY(spacingY), columns(columns), rows(rows)
{
}

gmtl::Vec2d DynamicTerrainPage::terrainLocalCoordToGrid(double x, double y) const
{
    return gmtl::Vec2d((x - origin[0]) / spacingX, (y - origin[1]) / spacingY);
}

gmtl::Vec2d DynamicTerrainPage::pageLocalCoordToGrid(const gmtl::Vec3d& pageLocal) const
{
    return gmtl::Vec2d(pageLocal[0] / spacingX, pageLocal[1] / spacingY);
}

gmtl::Vec3d DynamicTerrainPage::gridCoordToTerrainLocal(double column, double row, double z) const
{
    return gmtl::Vec3d(origin[0] + column * spacingX, origin[1] + row * spacingY, z);
}

void DynamicTerrainPage::nearestPost(const gmtl::Vec2d& grid, uint32_t& column, uint32_t& row) const
{
    // Clamping happens in double, before the cast, since a negative value does not fit an unsigned
    // post number. With 11 columns, 10.6 rounds to 11 and is clamped to 10; -0.7 becomes 0.
    const double c = std::min(double(columns - 1), std::max(0.0, std::round(grid[0])));
    const double r = std::min(double(rows - 1), std::max(0.0, std::round(grid[1])));
    column = uint32_t(c);
    row = uint32_t(r);
}

float DynamicTerrainPage::getSoilCompactionAtPageCoord(const gmtl::Vec3d& pageLocal) const
{
    uint32_t c = 0;
    uint32_t r = 0;
    nearestPost(pageLocalCoordToGrid(pageLocal), c, r);
    return getSoilCompaction(c, r);
}

void DynamicTerrainPage::fillRecordFrame(DynamicTerrainPagePduData& data) const
{
    data.numColumns = columns;
    data.numRows = rows;
    data.southWestCorner = origin;
    data.northWestVector = gmtl::Vec3d(0.0, getBreadthY(), 0.0);
    data.southEastVector = gmtl::Vec3d(getBreadthX(), 0.0, 0.0);
}

} // namespace dt
} // namespace quorvis
