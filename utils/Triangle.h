// A triangle of three double-precision vertices (terrain modifiers, bucket soil surfaces).
#pragma once

#include "platform/gmtl/Vec.h"

namespace quorvis
{
namespace utility
{

/// Three vertices in order; the winding is the caller's.
struct Triangle
{
    Triangle() = default;
    Triangle(const gmtl::Vec3d& a, const gmtl::Vec3d& b, const gmtl::Vec3d& c) : vertices{a, b, c} {}

    gmtl::Vec3d& operator[](unsigned i) { return vertices[i]; }
    const gmtl::Vec3d& operator[](unsigned i) const { return vertices[i]; }

    gmtl::Vec3d vertices[3];
};

} // namespace utility
} // namespace quorvis
