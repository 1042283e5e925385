#include "agent/PhysicsObjects.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"

namespace quorvis
{
namespace agent
{

void destroyBody(dynamics::DynamicsBody* body)
{
    if (!body)
        return;
    dynamics::DynamicsWorld* world = body->getDynamicsWorld();
    if (world && world->getBodies().count(body))
        world->removeBody(body);
    delete body;
}

void destroyJoint(dynamics::DynamicsJoint* joint)
{
    if (!joint)
        return;
    dynamics::DynamicsWorld* world = joint->getDynamicsWorld();
    if (world && world->getJoints().count(joint))
        world->removeJoint(joint);
    delete joint;
}

} // namespace agent
} // namespace quorvis
