// Holds one physics joint of an agent.
#pragma once

#include "agent/Component.h"

namespace quorvis
{
namespace dynamics
{
class DynamicsD6Joint;
class DynamicsJoint;
class DynamicsPrismaticJoint;
class DynamicsRevoluteJoint;
} // namespace dynamics

namespace agent
{

// Owns its joint, which leaves its physics world before the component deletes it. Receives no events.
class JointComponent : public Component
{
public:
    JointComponent() = default;
    ~JointComponent() override;

    const char* getClassName() override { return "JointComponent"; }
    bool getSupportedEvents(std::list<AgentEvent>& events) override;

    // Deletes the joint held before and keeps this one (null allowed).
    void setJoint(dynamics::DynamicsJoint* newJoint);
    dynamics::DynamicsJoint* getJoint() { return joint; }
    // The joint as that kind, or null when it is of another kind or there is none.
    dynamics::DynamicsD6Joint* getD6Joint();
    dynamics::DynamicsPrismaticJoint* getPrismaticJoint();
    dynamics::DynamicsRevoluteJoint* getRevoluteJoint();

private:
    dynamics::DynamicsJoint* joint = nullptr;
};

} // namespace agent
} // namespace quorvis
