// Bullet's dispatcher with the application's pair veto and contact reports before the solver.
#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>

namespace quorvis::dynamics
{
class CollisionHandler;
}

namespace quorvis::dynamics_bullet
{

class BulletDynamicsWorld;

class MyCollisionDispatcher : public btCollisionDispatcher
{
public:
    MyCollisionDispatcher(btCollisionConfiguration* configuration, BulletDynamicsWorld* world);

    void setCollisionHandler(dynamics::CollisionHandler* handler) { this->handler = handler; }

    /// Groups and masks both ways, then the handler's acceptsCollision, then Bullet's own test.
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override;
    /// Bullet's narrow phase, then one handleCollision per manifold with contacts.
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;

private:
    BulletDynamicsWorld* world;
    dynamics::CollisionHandler* handler = nullptr;
};

} // namespace quorvis::dynamics_bullet
