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

/// The data model's box tool (TerrainModifier::makeBox).
inline TerrainModifier makeBox(const gmtl::Vec3d& centre, double hx, double hy, double hz)
{
    return TerrainModifier::makeBox(centre, hx, hy, hz);
}

} // namespace test
} // namespace dt
} // namespace quorvis
