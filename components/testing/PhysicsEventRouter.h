// Test stand-in for the physics-scene plug-in's glue: contacts to agents, substeps to agent events.
#pragma once

#include "dynamics/CollisionHandler.h"
#include "dynamics/DynamicsUpdateHandler.h"

namespace quorvis
{
namespace agent
{
class AgentNode;
}

namespace components::testing
{

// Accepts every pair. Each contact manifold goes as one agent::CollisionData record to the agent of body
// a's rigid-body component, then to that of body b (when it has one); nothing is reported when body a has
// none. Before and after each substep the root agent gets PRE_PHYSICS_TICK and POST_PHYSICS_TICK.
class PhysicsEventRouter : public dynamics::CollisionHandler, public dynamics::DynamicsUpdateHandler
{
public:
    explicit PhysicsEventRouter(agent::AgentNode& root) : root(root) {}

    bool acceptsCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b) override;
    void handleCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                         dynamics::DynamicsCollisionData& data) override;
    void preTick(float step) override;
    void postTick(float step) override;

private:
    agent::AgentNode& root;
};

} // namespace components::testing
} // namespace quorvis
