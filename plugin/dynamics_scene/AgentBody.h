// The physics body of an agent.
#pragma once

#include "agent/AgentNode.h"
#include "agent/RigidBodyComponent.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

// The body of the agent's rigid-body component; null without agent, component or body.
inline dynamics::DynamicsBody* bodyOf(agent::AgentNode* agent)
{
    agent::RigidBodyComponent* component = agent ? agent->getRigidBody() : nullptr;
    return component ? component->getBody() : nullptr;
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
