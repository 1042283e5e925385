// A contact handed to collision handlers, writing changes through to the engine's contact.
#pragma once

#include "dynamics/DynamicsContactPoint.h"

class btManifoldPoint;

namespace quorvis::dynamics_bullet
{

class BulletDynamicsContactPoint : public dynamics::DynamicsContactPoint
{
public:
    /// point is the engine's contact (not owned), or null for contacts that have none.
    BulletDynamicsContactPoint(const gmtl::Vec3f& normal, float distance, const gmtl::Vec3d& position,
                               btManifoldPoint* point);
    BulletDynamicsContactPoint(const BulletDynamicsContactPoint&) = default;
    BulletDynamicsContactPoint& operator=(const BulletDynamicsContactPoint&) = default;
    ~BulletDynamicsContactPoint() = default;

    void setNormal(const gmtl::Vec3f& n) override;
    void setDistance(float d) override;

private:
    btManifoldPoint* point;
};

} // namespace quorvis::dynamics_bullet
