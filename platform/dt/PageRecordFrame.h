// Where a received page record lies: its post counts and its parallelogram.
#pragma once

#include "platform/gmtl/Vec.h"

#include <cstdint>

namespace quorvis
{
namespace dt
{

class DynamicTerrainPageManager;

/// columns x rows posts over the parallelogram corner + u * southEast + v * northWest, u, v in [0, 1];
/// post (c, r) sits at u = c / (columns - 1), v = r / (rows - 1). Height and soil updates share it.
class PageRecordFrame
{
public:
    PageRecordFrame(uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWestCorner,
                    const gmtl::Vec3d& northWestVector, const gmtl::Vec3d& southEastVector);

    uint32_t getNumColumns() const { return columns; }
    uint32_t getNumRows() const { return rows; }
    const gmtl::Vec3d& getOrigin() const { return origin; }
    const gmtl::Vec3d& getNorthWestVector() const { return northWest; }
    const gmtl::Vec3d& getSouthEastVector() const { return southEast; }
    void setOrigin(const gmtl::Vec3d& value) { origin = value; }
    void setNorthWestVector(const gmtl::Vec3d& value) { northWest = value; }
    void setSouthEastVector(const gmtl::Vec3d& value) { southEast = value; }

    /// At least 2 x 2 posts over finite vectors that span an area.
    bool hasValidFrame() const;
    /// Puts a corner and vectors that lie within a tenth of a post spacing of a page of `grid` exactly onto
    /// it (received corners come back from the geocentric round trip a little off the grid); others stay.
    void snapToPage(const DynamicTerrainPageManager& grid);

protected:
    uint32_t columns;
    uint32_t rows;
    gmtl::Vec3d origin;
    gmtl::Vec3d northWest;
    gmtl::Vec3d southEast;
};

} // namespace dt
} // namespace quorvis
