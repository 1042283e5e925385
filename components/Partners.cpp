/*
 * Looks up the joints and bodies that controllers act on, and turns body directions into world
 * axes. The finders pass a null along at each stage, so a caller tests just the final result.
 */
#include "components/Partners.h"

#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"

namespace quorvis
{
namespace components
{

agent::JointComponent* findJointComponent(agent::AgentNode* agent, const std::string& name)
{
    return agent ? dynamic_cast<agent::JointComponent*>(agent->getComponent(name)) : nullptr;
}

dynamics::DynamicsRevoluteJoint* findRevoluteJoint(agent::AgentNode* agent, const std::string& name)
{
    agent::JointComponent* joint = findJointComponent(agent, name);
    return joint ? joint->getRevoluteJoint() : nullptr;
}

dynamics::DynamicsD6Joint* findD6Joint(agent::AgentNode* agent, const std::string& name)
{
    agent::JointComponent* joint = findJointComponent(agent, name);
    return joint ? joint->getD6Joint() : nullptr;
}

dynamics::DynamicsBody* findBody(agent::AgentNode* agent)
{
    agent::RigidBodyComponent* rigidBody = agent ? agent->getRigidBody() : nullptr;
    return rigidBody ? rigidBody->getBody() : nullptr;
}

// Uses the upper 3x3 part alone, so the body's position has no effect. A local (0, 1, 0) yields
// the matrix's second column, and the length is not normalised.
gmtl::Vec3f bodyAxis(dynamics::DynamicsBody& body, const gmtl::Vec3f& local)
{
    gmtl::Matrix44d m;
    body.getTransform(m);
    gmtl::Vec3f world;
    for (unsigned row = 0; row < 3; ++row)
        world[row] = float(m(row, 0) * local[0] + m(row, 1) * local[1] + m(row, 2) * local[2]);
    return world;
}

} // namespace components
} // namespace quorvis
