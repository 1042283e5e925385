// The contacts of one colliding pair in engine order, with the engine's manifold when there is one.
#pragma once

#include "dynamics/DynamicsCollisionData.h"
#include "dynamics_bullet/BulletDynamicsContactPoint.h"

#include <vector>

class btPersistentManifold;

namespace quorvis::dynamics_bullet
{

class BulletDynamicsCollisionData : public dynamics::DynamicsCollisionData
{
public:
    BulletDynamicsCollisionData() = default;
    ~BulletDynamicsCollisionData() = default;

    int getNumContactPoints() const override;
    dynamics::DynamicsContactPoint& getContactPoint(int index) override;
    const dynamics::DynamicsContactPoint& getContactPoint(int index) const override;
    /// Only with a manifold: every point's distance goes beyond the solver's reach for this substep.
    void ignore() override;
    void ignore(int index) override;

    void addContactPoint(const BulletDynamicsContactPoint& point);
    void clear();
    void reserve(int count);
    void setManifold(btPersistentManifold* manifold);

private:
    std::vector<BulletDynamicsContactPoint> points;
    btPersistentManifold* manifold = nullptr;
};

} // namespace quorvis::dynamics_bullet
