#include "plugin/dynamics_scene/EnsureHeightFieldAroundRigidBody.h"
#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_REGISTER_COMPONENT(EnsureHeightFieldAroundRigidBody);

EnsureHeightFieldAroundRigidBody::Request EnsureHeightFieldAroundRigidBody::request;

bool EnsureHeightFieldAroundRigidBody::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::POST_UPDATE);
    return true;
}

void EnsureHeightFieldAroundRigidBody::postUpdate()
{
    if (request && getAgentNode())
        request(getAgentNode()->getWorldPosition(), radius);
}

void EnsureHeightFieldAroundRigidBody::setRequestHandler(Request handler)
{
    request = std::move(handler);
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
