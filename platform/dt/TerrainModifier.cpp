/*
 * Holds a digging tool's triangles, soil entrances and ray-cast points, and derives moved copies,
 * the lowest vertex and the mean vertex from them. A tool can be built around the origin and then
 * placed with transformBy, which returns a copy and leaves the source as it was. A closed entrance
 * is marked by far-away coordinates instead of a flag, so the fallback entrance, the open test and
 * the transform share one constant.
 */
#include "platform/dt/TerrainModifier.h"

#include "platform/gmtl/Point.h"
#include "platform/gmtl/Xforms.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

namespace
{
// Comparisons use 0.999 of this value, so 99900 and beyond already counts as closed and slight
// rounding does not open an entrance.
constexpr double CLOSED_ENTRANCE = 1.0e5;

gmtl::Vec3d movePoint(const gmtl::Matrix44d& m, const gmtl::Vec3d& v)
{
    // Wrapping v as a point makes the translation in m take effect; as a gmtl vector it would be
    // treated as a direction.
    return gmtl::Vec3d(m * gmtl::Point3d(v));
}
} // namespace

void TerrainModifier::addTriangle(const gmtl::Vec3d& a, const gmtl::Vec3d& b, const gmtl::Vec3d& c)
{
    triangles.emplace_back(a, b, c);
}

void TerrainModifier::getTriangle(unsigned i, gmtl::Vec3d& a, gmtl::Vec3d& b, gmtl::Vec3d& c) const
{
    a = triangles[i][0];
    b = triangles[i][1];
    c = triangles[i][2];
}

void TerrainModifier::addGranularEntrance(const gmtl::Vec3d& first, const gmtl::Vec3d& second)
{
    entrances.emplace_back(first, second);
}

void TerrainModifier::setGranularEntrance(const Entrance& entrance)
{
    if (entrances.empty())
        entrances.push_back(entrance);
    else
        entrances[0] = entrance;
}

TerrainModifier::Entrance TerrainModifier::getGranularEntrance(unsigned i) const
{
    if (i < entrances.size())
        return entrances[i];
    const gmtl::Vec3d closed(CLOSED_ENTRANCE, CLOSED_ENTRANCE, CLOSED_ENTRANCE);
    return Entrance(closed, closed);
}

bool TerrainModifier::hasOpenGranularEntrance() const
{
    if (entrances.empty())
        return false;
    for (const gmtl::Vec3d* p : {&entrances[0].first, &entrances[0].second})
        for (unsigned k = 0; k < 3; ++k)
            if (std::fabs((*p)[k]) >= CLOSED_ENTRANCE * 0.999)
                return false;
    return true;
}

void TerrainModifier::setCompactionPercentage(float value)
{
    compaction = std::min(1.0f, std::max(0.0f, value));
}

TerrainModifier TerrainModifier::transformBy(const gmtl::Matrix44d& m) const
{
    TerrainModifier moved(*this);
    for (utility::Triangle& t : moved.triangles)
        for (unsigned k = 0; k < 3; ++k)
            t[k] = movePoint(m, t[k]);
    for (Entrance& e : moved.entrances)
    {
        // A closed entrance stays closed wherever the tool goes.
        const bool closed = std::fabs(e.first[0]) >= CLOSED_ENTRANCE * 0.999 &&
                            std::fabs(e.second[0]) >= CLOSED_ENTRANCE * 0.999;
        if (closed)
            continue;
        e.first = movePoint(m, e.first);
        e.second = movePoint(m, e.second);
    }
    for (gmtl::Vec3d& p : moved.rayCastPoints)
        p = movePoint(m, p);
    return moved;
}

gmtl::Vec3d TerrainModifier::getLowestPoint() const
{
    gmtl::Vec3d lowest;
    bool first = true;
    for (const utility::Triangle& t : triangles)
        for (unsigned k = 0; k < 3; ++k)
            if (first || t[k][2] < lowest[2])
            {
                // The flag lets the first vertex in without comparing it to the initial value; on
                // equal z the earlier vertex stays.
                lowest = t[k];
                first = false;
            }
    return lowest;
}

gmtl::Vec3d TerrainModifier::getCentroid() const
{
    gmtl::Vec3d sum;
    for (const utility::Triangle& t : triangles)
        for (unsigned k = 0; k < 3; ++k)
            sum += t[k];
    // A vertex shared by several triangles counts once for each of them. The guard avoids a
    // division by zero.
    if (!triangles.empty())
        sum /= double(triangles.size() * 3);
    return sum;
}

TerrainModifier TerrainModifier::makeBox(const gmtl::Vec3d& centre, double hx, double hy, double hz)
{
    auto c = [&](double x, double y, double z) { return centre + gmtl::Vec3d(x, y, z); };
    // The index bits pick the side: 1 is +x, 2 is +z, 4 is +y, so c5 is (+hx, +hy, -hz).
    const gmtl::Vec3d c0 = c(-hx, -hy, -hz), c1 = c(hx, -hy, -hz), c2 = c(-hx, -hy, hz), c3 = c(hx, -hy, hz),
                      c4 = c(-hx, hy, -hz), c5 = c(hx, hy, -hz), c6 = c(-hx, hy, hz), c7 = c(hx, hy, hz);
    TerrainModifier m;
    // The eight triangles wind so that their right-hand normals point into the box.
    m.addTriangle(c2, c6, c3);
    m.addTriangle(c3, c6, c7);
    m.addTriangle(c0, c1, c4);
    m.addTriangle(c1, c5, c4);
    m.addTriangle(c0, c2, c3);
    m.addTriangle(c0, c3, c1);
    m.addTriangle(c7, c6, c4);
    m.addTriangle(c7, c4, c5);
    m.addGranularEntrance(c2, c3);
    return m;
}

} // namespace dt
} // namespace quorvis
