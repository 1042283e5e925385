/*
 * Holds a record's post counts and parallelogram, and checks that they span a usable area before
 * anything is divided by it.
 */
#include "platform/dt/PageRecordFrame.h"

#include "platform/dt/PageGrid.h"

#include <cmath>

namespace quorvis
{
namespace dt
{

PageRecordFrame::PageRecordFrame(uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWestCorner,
                                 const gmtl::Vec3d& northWestVector, const gmtl::Vec3d& southEastVector)
    : columns(columns), rows(rows), origin(southWestCorner), northWest(northWestVector),
      southEast(southEastVector)
{
}

bool PageRecordFrame::hasValidFrame() const
{
    if (columns < 2 || rows < 2)
        return false;
    for (unsigned k = 0; k < 3; ++k)
        if (!std::isfinite(origin[k]) || !std::isfinite(northWest[k]) || !std::isfinite(southEast[k]))
            return false;
    // Horizontal area of the parallelogram. It needs its own finite test because products of
    // finite but huge components can overflow.
    const double cross = southEast[0] * northWest[1] - southEast[1] * northWest[0];
    return std::isfinite(cross) && std::fabs(cross) > 1e-9;
}

void PageRecordFrame::snapToPage(const DynamicTerrainPageManager& grid)
{
    // The result is dropped on purpose of the contract: a record off the page grid simply keeps
    // its own frame.
    PageGrid::snapToPage(grid, origin, northWest, southEast);
}

} // namespace dt
} // namespace quorvis
