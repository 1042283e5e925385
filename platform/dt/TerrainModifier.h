// A digging tool as the terrain sees it: a closed-ish surface of triangles with a soil entrance.
#pragma once

#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Vec.h"
#include "utils/Triangle.h"

#include <utility>
#include <vector>

namespace quorvis
{
namespace dt
{

/// Triangles describe the tool's volume; where a vertical line through a post meets them, the lowest hit
/// is the tool's underside there and the highest its top. Granular entrances are the openings (first
/// point, second point) through which soil enters and leaves the tool; an entrance whose points lie
/// at 1e5 or beyond counts as closed. Copyable; default: empty (no triangles, nothing to cut).
class TerrainModifier
{
public:
    using Entrance = std::pair<gmtl::Vec3d, gmtl::Vec3d>;

    void addTriangle(const gmtl::Vec3d& a, const gmtl::Vec3d& b, const gmtl::Vec3d& c);
    void addTriangle(const utility::Triangle& triangle) { triangles.push_back(triangle); }
    unsigned getNumTriangles() const { return unsigned(triangles.size()); }
    const utility::Triangle& getTriangle(unsigned i) const { return triangles[i]; }
    void getTriangle(unsigned i, gmtl::Vec3d& a, gmtl::Vec3d& b, gmtl::Vec3d& c) const;
    const std::vector<utility::Triangle>& getTriangles() const { return triangles; }
    bool empty() const { return triangles.empty(); }

    void addGranularEntrance(const gmtl::Vec3d& first, const gmtl::Vec3d& second);
    /// Replaces entrance 0 (adds it when there is none).
    void setGranularEntrance(const Entrance& entrance);
    unsigned getNumGranularEntrances() const { return unsigned(entrances.size()); }
    /// Entrance i; a closed entrance at (1e5, 1e5, 1e5) when there is none.
    Entrance getGranularEntrance(unsigned i = 0) const;
    /// True when entrance 0 exists and is not closed.
    bool hasOpenGranularEntrance() const;

    void addRayCastPoint(const gmtl::Vec3d& point) { rayCastPoints.push_back(point); }
    const std::vector<gmtl::Vec3d>& getRayCastPoints() const { return rayCastPoints; }

    /// Share of the pressed soil that is compacted away (0..1, clamped); the rest forms a berm.
    void setCompactionPercentage(float value);
    float getCompactionPercentage() const { return compaction; }
    /// Removed soil vanishes instead of forming a berm.
    void setRemoveTerrain(bool value) { removeTerrain = value; }
    bool getRemoveTerrain() const { return removeTerrain; }

    /// A copy with every point (triangles, entrances, ray-cast points) transformed by m.
    TerrainModifier transformBy(const gmtl::Matrix44d& m) const;
    /// The triangle vertex with the smallest z; (0, 0, 0) for an empty modifier.
    gmtl::Vec3d getLowestPoint() const;
    /// Mean of the triangle vertices.
    gmtl::Vec3d getCentroid() const;

    /// A closed box of half extents (hx, hy, hz) around `centre`, made as the digging components make their
    /// tools: top, bottom and the two Y faces, the entrance along the top edge of the -Y face.
    static TerrainModifier makeBox(const gmtl::Vec3d& centre, double hx, double hy, double hz);

private:
    std::vector<utility::Triangle> triangles;
    std::vector<Entrance> entrances;
    std::vector<gmtl::Vec3d> rayCastPoints;
    float compaction = 0.0f;
    bool removeTerrain = false;
};

} // namespace dt
} // namespace quorvis
