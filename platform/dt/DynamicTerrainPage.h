// What height and soil pages share: where the page lies, its post grid and its dirty and changed flags.
#pragma once

#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"

#include <cstdint>

namespace quorvis
{
namespace dt
{

struct DynamicTerrainPagePduData;

/// A square of columns x rows posts starting at `origin` (terrain-local south-west corner), spaced
/// spacingX east and spacingY north. Neighbouring pages share their border posts.
class DynamicTerrainPage
{
public:
    DynamicTerrainPage(const DynamicTerrainPageIndex& index, float spacingX, float spacingY, uint32_t columns,
                       uint32_t rows);
    virtual ~DynamicTerrainPage() = default;
    DynamicTerrainPage(const DynamicTerrainPage&) = delete;
    DynamicTerrainPage& operator=(const DynamicTerrainPage&) = delete;

    virtual uint32_t getNumRows() const { return rows; }
    virtual uint32_t getNumColumns() const { return columns; }

    const DynamicTerrainPageIndex& getIndex() const { return index; }
    const gmtl::Vec3d& getOrigin() const { return origin; }
    void setOrigin(const gmtl::Vec3d& value) { origin = value; }
    float getSpacingX() const { return spacingX; }
    float getSpacingY() const { return spacingY; }
    /// Extent in metres: (columns - 1) * spacingX east, (rows - 1) * spacingY north.
    float getBreadthX() const { return spacingX * float(columns - 1); }
    float getBreadthY() const { return spacingY * float(rows - 1); }

    /// Set when posts changed and the change is not committed yet.
    bool getDirty() const { return dirty; }
    void setDirty(bool value) { dirty = value; }
    void clearDirty() { dirty = false; }
    /// Set when the page differs from the terrain as loaded (or was marked so by its owner).
    bool isChanged() const { return changed; }
    void setChanged(bool value) { changed = value; }

    /// Grid coordinates (fractional column, row) of a terrain-local or page-local point.
    gmtl::Vec2d terrainLocalCoordToGrid(double x, double y) const;
    gmtl::Vec2d terrainLocalCoordToGrid(const gmtl::Vec3d& point) const
    {
        return terrainLocalCoordToGrid(point[0], point[1]);
    }
    gmtl::Vec2d pageLocalCoordToGrid(const gmtl::Vec3d& pageLocal) const;
    gmtl::Vec3d toPageLocal(const gmtl::Vec3d& terrainLocal) const { return terrainLocal - origin; }
    /// Terrain-local point of grid coordinate (column, row) at height z.
    gmtl::Vec3d gridCoordToTerrainLocal(double column, double row, double z) const;
    /// Nearest post of a grid coordinate, clamped into the page.
    void nearestPost(const gmtl::Vec2d& grid, uint32_t& column, uint32_t& row) const;

    /// Degree of compaction of the ground at a post, 0 (loose) to 1, as the kind of page keeps it.
    virtual float getSoilCompaction(uint32_t column, uint32_t row) const = 0;
    /// As getSoilCompaction at the post nearest to a page-local point (metres from the origin).
    virtual float getSoilCompactionAtPageCoord(const gmtl::Vec3d& pageLocal) const;

protected:
    /// Puts the page's post counts, its origin as the corner and the vectors (0, breadthY, 0) and
    /// (breadthX, 0, 0) into a record.
    void fillRecordFrame(DynamicTerrainPagePduData& data) const;

    DynamicTerrainPageIndex index;
    gmtl::Vec3d origin;
    float spacingX;
    float spacingY;
    uint32_t columns;
    uint32_t rows;
    bool dirty = false;
    bool changed = false;
};

} // namespace dt
} // namespace quorvis
