// Finding the components a controller acts through, and the axes of a body.
#pragma once

#include "platform/gmtl/Vec.h"

#include <string>

namespace quorvis
{
namespace agent
{
class AgentNode;
class JointComponent;
} // namespace agent
namespace dynamics
{
class DynamicsBody;
class DynamicsD6Joint;
class DynamicsRevoluteJoint;
} // namespace dynamics

namespace components
{

// The component of that instance name on the agent when it is a joint component; null when the agent is
// null, has no such component or it is of another class.
agent::JointComponent* findJointComponent(agent::AgentNode* agent, const std::string& name);
// Its joint as that kind; null also when the joint component holds a joint of another kind (or none).
dynamics::DynamicsRevoluteJoint* findRevoluteJoint(agent::AgentNode* agent, const std::string& name);
dynamics::DynamicsD6Joint* findD6Joint(agent::AgentNode* agent, const std::string& name);
// The body of the agent's rigid-body component; null when the agent, the component or its body is missing.
dynamics::DynamicsBody* findBody(agent::AgentNode* agent);

// A direction of the body's frame (`local`) in world axes, from the body's world transform.
gmtl::Vec3f bodyAxis(dynamics::DynamicsBody& body, const gmtl::Vec3f& local);

} // namespace components
} // namespace quorvis
