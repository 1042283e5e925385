/*
 * Deletes bodies and joints through one template, which takes the world's list getter and remove
 * method as member pointers, so both kinds follow the same steps.
 */
#include "agent/PhysicsObjects.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"

#include <set>

namespace quorvis
{
namespace agent
{

namespace
{

template <class T>
void destroyOutOfWorld(T* object, const std::set<T*>& (dynamics::DynamicsWorld::*listed)() const,
                       void (dynamics::DynamicsWorld::*remove)(T*))
{
    if (!object)
        return;
    dynamics::DynamicsWorld* world = object->getDynamicsWorld();
    // Having a world pointer is not taken as proof of being listed, so remove is called only for a
    // member of the set.
    if (world && (world->*listed)().count(object))
        (world->*remove)(object);
    delete object;
}

} // namespace

void destroyBody(dynamics::DynamicsBody* body)
{
    destroyOutOfWorld(body, &dynamics::DynamicsWorld::getBodies, &dynamics::DynamicsWorld::removeBody);
}

void destroyJoint(dynamics::DynamicsJoint* joint)
{
    destroyOutOfWorld(joint, &dynamics::DynamicsWorld::getJoints, &dynamics::DynamicsWorld::removeJoint);
}

} // namespace agent
} // namespace quorvis
