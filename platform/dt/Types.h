// Small value types of the terrain data model: page identity, posts, projections, push-down results.
#pragma once

#include "platform/gmtl/Vec.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// A page of the page grid; page (x, y) covers [x * breadthX, (x + 1) * breadthX) east and likewise north.
struct DynamicTerrainPageIndex
{
    DynamicTerrainPageIndex() = default;
    DynamicTerrainPageIndex(int32_t x, int32_t y) : x(x), y(y) {}

    bool operator<(const DynamicTerrainPageIndex& other) const
    {
        return x < other.x || (x == other.x && y < other.y);
    }
    bool operator==(const DynamicTerrainPageIndex& other) const { return x == other.x && y == other.y; }
    bool operator!=(const DynamicTerrainPageIndex& other) const { return !(*this == other); }

    int32_t x = 0;
    int32_t y = 0;
};

/// One post of one page.
struct DynamicTerrainPagePost
{
    DynamicTerrainPagePost() = default;
    DynamicTerrainPagePost(const DynamicTerrainPageIndex& index, uint32_t column, uint32_t row)
        : index(index), column(column), row(row)
    {
    }

    DynamicTerrainPageIndex index;
    uint32_t column = 0;
    uint32_t row = 0;
};

/// How terrain-local coordinates relate to the earth.
struct TerrainProjection
{
    enum Enum
    {
        /// East-north-up tangent plane at the geodetic origin.
        FLAT = 0,
        /// UTM grid of the origin's zone, relative to the origin's easting and northing.
        UTM = 1
    };
};

/// Where a push-down met the terrain: terrain-local point on the tool's underside and how deep the
/// terrain reached into the tool there (metres, >= 0).
struct TerrainContactPoint
{
    gmtl::Vec3d position;
    float depth = 0.0f;
};

/// The deepest contacts of a push-down, at most `capacity` of them, deepest first.
class TerrainContactPoints
{
public:
    explicit TerrainContactPoints(unsigned capacity = 0) : capacity(capacity) {}

    unsigned getCapacity() const { return capacity; }
    const std::vector<TerrainContactPoint>& getPoints() const { return points; }
    std::size_t size() const { return points.size(); }
    void clear() { points.clear(); }
    /// Keeps the point when there is room or it is deeper than the shallowest one kept.
    void offer(const TerrainContactPoint& point);

private:
    unsigned capacity;
    std::vector<TerrainContactPoint> points;
};

/// Outcome of a push-down.
struct TerrainModifiedResult
{
    explicit TerrainModifiedResult(unsigned contactCapacity = 0) : contactPoints(contactCapacity) {}

    /// Sum of the post height changes under the tool (metres, <= 0); the volume is -postArea * heightChange.
    float heightChange = 0.0f;
    /// Number of posts the tool reached into.
    unsigned postsTouched = 0;
    TerrainContactPoints contactPoints;
};

} // namespace dt
} // namespace quorvis
