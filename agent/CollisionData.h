// The record an agent and its components receive for one colliding pair of bodies.
#pragma once

namespace quorvis
{
namespace dynamics
{
class DynamicsCollisionData;
}

namespace agent
{

class AgentNode;

struct CollisionData
{
    bool valid = false;
    // Agent of the second body; null when that body has no rigid-body component.
    AgentNode* agentB = nullptr;
    // Agent of the first body; never null when filled.
    AgentNode* agentA = nullptr;
    // Contacts of the pair, which handlers may change or drop; valid only during the call.
    dynamics::DynamicsCollisionData* collisionData = nullptr;
};

} // namespace agent
} // namespace quorvis
