// One contact of a colliding pair, as collision handlers see and change it.
#pragma once

#include "platform/gmtl/Vec.h"

namespace quorvis::dynamics
{

/// Fields may be read directly; change them through setNormal and setDistance so that a back end can pass
/// the change on to its engine before the solver runs.
class DynamicsContactPoint
{
public:
    /// Stores n into normal.
    virtual void setNormal(const gmtl::Vec3f& n) { normal = n; }
    /// Stores d into distance.
    virtual void setDistance(float d) { distance = d; }

    /// Contact normal on the second body, world-local.
    gmtl::Vec3f normal;
    /// Signed separation in metres; negative when the bodies overlap.
    float distance = 0.0f;
    /// Contact point on the second body in world coordinates.
    gmtl::Vec3d position;

protected:
    DynamicsContactPoint() = default;
    DynamicsContactPoint(const gmtl::Vec3f& normal, float distance, const gmtl::Vec3d& position)
        : normal(normal), distance(distance), position(position)
    {
    }
    DynamicsContactPoint(const DynamicsContactPoint&) = default;
    DynamicsContactPoint& operator=(const DynamicsContactPoint&) = default;
    ~DynamicsContactPoint() = default;
};

} // namespace quorvis::dynamics
