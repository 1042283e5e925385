/*
 * Keeps at most one joint and passes it to destroyJoint when it is replaced or when the component
 * goes, so pointers handed out by the getters are valid only until then.
 */
#include "agent/JointComponent.h"

#include "agent/ComponentFields.h"
#include "agent/PhysicsObjects.h"
#include "dynamics/DynamicsD6Joint.h"
#include "dynamics/DynamicsPrismaticJoint.h"
#include "dynamics/DynamicsRevoluteJoint.h"

namespace quorvis
{
namespace agent
{

QUORVIS_REGISTER_COMPONENT(JointComponent);

JointComponent::~JointComponent()
{
    destroyJoint(joint);
}

bool JointComponent::getSupportedEvents(std::list<AgentEvent>&)
{
    return true;
}

void JointComponent::setJoint(dynamics::DynamicsJoint* newJoint)
{
    // Without this check, setting the joint already held would delete it and then keep the
    // dangling pointer.
    if (newJoint == joint)
        return;
    destroyJoint(joint);
    joint = newJoint;
}

dynamics::DynamicsD6Joint* JointComponent::getD6Joint()
{
    return dynamic_cast<dynamics::DynamicsD6Joint*>(joint);
}

dynamics::DynamicsPrismaticJoint* JointComponent::getPrismaticJoint()
{
    return dynamic_cast<dynamics::DynamicsPrismaticJoint*>(joint);
}

dynamics::DynamicsRevoluteJoint* JointComponent::getRevoluteJoint()
{
    return dynamic_cast<dynamics::DynamicsRevoluteJoint*>(joint);
}

} // namespace agent
} // namespace quorvis
