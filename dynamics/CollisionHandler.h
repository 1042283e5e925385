// Sees and changes the contacts of colliding pairs before the solver runs.
#pragma once

namespace quorvis::dynamics
{

class DynamicsBody;
class DynamicsCollisionData;

/// Given to DynamicsWorld::setCollisionHandler; stays owned by its creator and must outlive its registration.
class CollisionHandler
{
public:
    /// Asked before the narrow phase for a pair whose groups and masks match; false drops the pair.
    virtual bool acceptsCollision(DynamicsBody* a, DynamicsBody* b) = 0;
    /// Called once per contact manifold with at least one contact, before the solver; data lives only
    /// during the call.
    virtual void handleCollision(DynamicsBody* a, DynamicsBody* b, DynamicsCollisionData& data) = 0;

protected:
    ~CollisionHandler() = default;
};

} // namespace quorvis::dynamics
