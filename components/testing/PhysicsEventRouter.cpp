/*
 * Passes the physics world's callbacks on as agent events: contacts find their agents through
 * agentOf, substeps go to the root agent. Only a reference to the root is kept, so the root must
 * outlive the router's use.
 */
#include "components/testing/PhysicsEventRouter.h"

#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"

namespace quorvis
{
namespace components::testing
{
namespace
{

agent::AgentNode* agentOf(dynamics::DynamicsBody* body)
{
    auto* rigidBody = body ? dynamic_cast<agent::RigidBodyComponent*>(body->getUserData()) : nullptr;
    return rigidBody ? rigidBody->getAgentNode() : nullptr;
}

} // namespace

bool PhysicsEventRouter::acceptsCollision(dynamics::DynamicsBody*, dynamics::DynamicsBody*)
{
    return true;
}

void PhysicsEventRouter::handleCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                                         dynamics::DynamicsCollisionData& data)
{
    agent::AgentNode* agentA = agentOf(a);
    if (!agentA)
        return;
    agent::CollisionData record;
    record.valid = true;
    record.agentB = agentOf(b);
    record.agentA = agentA;
    // Points at the caller's data without a copy, so the record is good only as long as that
    // reference.
    record.collisionData = &data;
    agentA->onCollision(record);
    // B gets the same record, unswapped, so a receiver must compare the agents to learn which side
    // it is on.
    if (record.agentB)
        record.agentB->onCollision(record);
}

void PhysicsEventRouter::preTick(float)
{
    root.sendEvent(agent::AgentEvent::PRE_PHYSICS_TICK);
}

void PhysicsEventRouter::postTick(float)
{
    root.sendEvent(agent::AgentEvent::POST_PHYSICS_TICK);
}

} // namespace components::testing
} // namespace quorvis
