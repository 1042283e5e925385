/*
 * Decides which pairs may collide and tells the application's handler about the contacts found.
 * Bullet asks needsCollision while it works through the overlapping pairs; once that pass has
 * filled the manifolds, those with contacts are reported. Without a handler nothing is vetoed or
 * reported here, but the two-way group test still applies.
 */
#include "dynamics_bullet/MyCollisionDispatcher.h"

#include "dynamics/CollisionHandler.h"
#include "dynamics_bullet/BulletDynamicsCollisionData.h"
#include "dynamics_bullet/BulletDynamicsWorld.h"
#include "platform/gmtl/BulletConvert.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace quorvis::dynamics_bullet
{

namespace
{
dynamics::DynamicsBody* bodyOf(const btCollisionObject* object)
{
    // A cast from void* cannot adjust the address, so the pointer must have been stored as a
    // DynamicsBody*, not as a derived type.
    return static_cast<dynamics::DynamicsBody*>(object->getUserPointer());
}
} // namespace

MyCollisionDispatcher::MyCollisionDispatcher(btCollisionConfiguration* configuration,
                                             BulletDynamicsWorld* world)
    : btCollisionDispatcher(configuration), world(world)
{
}

bool MyCollisionDispatcher::needsCollision(const btCollisionObject* body0, const btCollisionObject* body1)
{
    const btBroadphaseProxy* proxy0 = body0->getBroadphaseHandle();
    const btBroadphaseProxy* proxy1 = body1->getBroadphaseHandle();
    if (proxy0 && proxy1)
    {
        // Either side can refuse: group 1 mask 2 against group 2 mask 4 fails, since 1 & 4 is 0
        // although 2 & 2 is not.
        if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) ||
            !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask))
            return false;
    }
    dynamics::DynamicsBody* a = bodyOf(body0);
    dynamics::DynamicsBody* b = bodyOf(body1);
    if (handler && a && b && !handler->acceptsCollision(a, b))
        return false;
    return btCollisionDispatcher::needsCollision(body0, body1);
}

void MyCollisionDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                      const btDispatcherInfo& info, btDispatcher* dispatcher)
{
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
    if (!handler)
        return;
    // One record is refilled for each manifold and dies with this call, so a handler must copy
    // what it wants to keep.
    BulletDynamicsCollisionData record;
    for (int i = 0; i < getNumManifolds(); ++i)
    {
        btPersistentManifold* manifold = getManifoldByIndexInternal(i);
        const int count = manifold->getNumContacts();
        // A manifold can exist for a pair whose bounding boxes overlap while the shapes do not
        // touch.
        if (count == 0)
            continue;
        dynamics::DynamicsBody* a = bodyOf(manifold->getBody0());
        dynamics::DynamicsBody* b = bodyOf(manifold->getBody1());
        // Only the bodies of this library carry a user pointer; others have nobody to tell.
        if (!a || !b)
            continue;
        record.setManifold(manifold);
        record.clear();
        record.reserve(count);
        for (int p = 0; p < count; ++p)
        {
            btManifoldPoint& point = manifold->getContactPoint(p);
            // The normal points from B towards A, and a negative distance means overlap: -0.02 is
            // 0.02 deep.
            record.addContactPoint(
                BulletDynamicsContactPoint(gmtl::fromBullet(point.m_normalWorldOnB), point.getDistance(),
                                           world->toWorld(point.getPositionWorldOnB()), &point));
        }
        handler->handleCollision(a, b, record);
    }
}

} // namespace quorvis::dynamics_bullet
