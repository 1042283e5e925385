// The box-shaped digging tool the data-model tests and benchmark use.
#pragma once

#include "platform/dt/TerrainModifier.h"
#include "platform/gmtl/Vec.h"

namespace quorvis
{
namespace dt
{
namespace test
{

/// A closed box of half extents (hx, hy, hz) around `centre`, made as the digging components make their
/// tools: top, bottom and the two Y faces, the entrance along the top edge of the -Y face.
inline TerrainModifier makeBox(const gmtl::Vec3d& centre, double hx, double hy, double hz)
{
    auto c = [&](double x, double y, double z) { return centre + gmtl::Vec3d(x, y, z); };
    const gmtl::Vec3d c0 = c(-hx, -hy, -hz), c1 = c(hx, -hy, -hz), c2 = c(-hx, -hy, hz), c3 = c(hx, -hy, hz),
                      c4 = c(-hx, hy, -hz), c5 = c(hx, hy, -hz), c6 = c(-hx, hy, hz), c7 = c(hx, hy, hz);
    TerrainModifier m;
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

} // namespace test
} // namespace dt
} // namespace quorvis
