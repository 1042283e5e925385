// The forces the soil puts on a digging bucket in one physics substep.
#pragma once

#include "platform/gmtl/Vec.h"

namespace quorvis
{
namespace dt
{

/// World axes, newtons (see SoilResistanceProcessor for what each force is).
struct SoilResistanceResult
{
    gmtl::Vec3d separation;
    gmtl::Vec3d penetration;
    /// The soil's vertical support of the bucket floor.
    gmtl::Vec3d support;

    void reset()
    {
        separation = gmtl::Vec3d();
        penetration = gmtl::Vec3d();
        support = gmtl::Vec3d();
    }
};

} // namespace dt
} // namespace quorvis
