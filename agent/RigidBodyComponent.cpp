/*
 * Drives the agent from its body: setBody takes the body over and links it back to the component,
 * and UPDATE then copies the pose of an awake body to the agent.
 */
#include "agent/RigidBodyComponent.h"

#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"
#include "agent/PhysicsObjects.h"
#include "dynamics/DynamicsBody.h"

namespace quorvis
{
namespace agent
{

QUORVIS_REGISTER_COMPONENT(RigidBodyComponent);

RigidBodyComponent::~RigidBodyComponent()
{
    // Detached while still whole, so the agent stops remembering it as its rigid body.
    if (AgentNode* agent = getAgentNode())
        agent->removeComponent(this);
    destroyBody(body);
}

bool RigidBodyComponent::getSupportedEvents(std::list<AgentEvent>& events)
{
    events.push_back(AgentEvent::UPDATE);
    return true;
}

void RigidBodyComponent::update()
{
    // A body at rest leaves the agent's matrix alone, so a matrix set by other code stays until
    // the body wakes.
    if (!body || !getAgentNode() || !body->isActive())
        return;
    gmtl::Matrix44d transform;
    body->getTransform(transform);
    getAgentNode()->setMatrix(transform);
}

void RigidBodyComponent::setBody(dynamics::DynamicsBody* newBody)
{
    // Setting the same body again must not delete it; only its user data is set anew.
    if (newBody != body)
    {
        destroyBody(body);
        body = newBody;
    }
    if (body)
        body->setUserData(this);
}

} // namespace agent
} // namespace quorvis
