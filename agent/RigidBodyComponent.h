// Ties one physics body to its agent and moves the agent with the body.
#pragma once

#include "agent/Component.h"
#include "dynamics/DynamicsUserData.h"

namespace quorvis
{
namespace dynamics
{
class DynamicsBody;
}

namespace agent
{

// Owns its body; the body's user data leads back to the component (and so to the agent). A body this
// component deletes leaves its physics world first.
class RigidBodyComponent : public Component, public dynamics::DynamicsUserData
{
public:
    RigidBodyComponent() = default;
    ~RigidBodyComponent() override;

    const char* getClassName() override { return "RigidBodyComponent"; }
    // Only UPDATE.
    bool getSupportedEvents(std::list<AgentEvent>& events) override;
    // While the body is awake, copies its world transform into the agent's matrix (the agent's parents are
    // expected to sit at the identity).
    void update() override;

    // Deletes the body held before and keeps this one, becoming its user data; null just drops the old one.
    void setBody(dynamics::DynamicsBody* newBody);
    dynamics::DynamicsBody* getBody() { return body; }

private:
    dynamics::DynamicsBody* body = nullptr;
};

} // namespace agent
} // namespace quorvis
