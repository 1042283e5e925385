// Physics over an agent's subtree: teleporting its bodies and collecting its bodies and joints.
#include "agent/AgentNode.h"

#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/Point.h"

namespace quorvis
{
namespace agent
{

// Every body in the subtree gets the same displacement vector, so the bodies keep their spacing:
// bodies at x = 1 and x = 4 moved by 10 end at 11 and 14.
void AgentNode::magicMove(const gmtl::Vec3d& displacement)
{
    magicMoveRecursive(this, displacement);
}

void AgentNode::magicMoveRecursive(AgentNode* agent, const gmtl::Vec3d& displacement)
{
    // An agent without a body moves nothing itself, but its children are still visited.
    dynamics::DynamicsBody* body = agent->rigidBody ? agent->rigidBody->getBody() : nullptr;
    if (body)
    {
        gmtl::Matrix44d transform;
        body->getTransform(transform);
        body->activate();
        gmtl::Point3d position = gmtl::makeTrans<gmtl::Point3d>(transform);
        position += displacement;
        // Only the position is written back; the rotation stays as it was. Both velocities are
        // then zeroed so that the body does not carry its old motion into the new place.
        body->setPosition(position);
        body->setVelocity(gmtl::Vec3f(0, 0, 0));
        body->setAngularVelocity(gmtl::Vec3f(0, 0, 0));
    }
    for (AgentNode* child : agent->children)
        magicMoveRecursive(child, displacement);
}

// Derived classes of C match too, and a component that holds nothing yet is skipped. The set keeps
// one entry for an object reached twice.
template <class C, class T, class Held> void AgentNode::collectHeld(std::set<T*>& found, Held held) const
{
    for (Component* component : components)
        if (auto* typed = dynamic_cast<C*>(component))
            if (T* object = held(*typed))
                found.insert(object);
    // C appears in no parameter, so it has to be named again here, while T and Held are deduced.
    for (const AgentNode* child : children)
        child->collectHeld<C>(found, held);
}

std::set<dynamics::DynamicsBody*> AgentNode::getDynamicsBodies() const
{
    std::set<dynamics::DynamicsBody*> bodies;
    collectHeld<RigidBodyComponent>(bodies, [](RigidBodyComponent& c) { return c.getBody(); });
    return bodies;
}

std::set<dynamics::DynamicsJoint*> AgentNode::getDynamicsJoints() const
{
    std::set<dynamics::DynamicsJoint*> joints;
    collectHeld<JointComponent>(joints, [](JointComponent& c) { return c.getJoint(); });
    return joints;
}

} // namespace agent
} // namespace quorvis
