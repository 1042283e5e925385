/*
 * Passes a left-button release on its agent to the edit dispatcher, which it fetches from a child
 * of the application's root agent so that the instances share one selection.
 */
#include "plugin/dynamics_scene/EditComponent.h"
#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"
#include "agent/Input.h"
#include "platform/application/Application.h"
#include "plugin/dynamics_scene/EditDispatch.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_REGISTER_COMPONENT(EditComponent);

bool EditComponent::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::UPDATE);
    events.push_back(agent::AgentEvent::MOUSE_PRESS);
    events.push_back(agent::AgentEvent::MOUSE_RELEASE);
    return true;
}

void EditComponent::mouseRelease()
{
    agent::AgentNode* editAgent =
        application::Application::instance()->getAgentNode()->getOrAddChild("EditAgent");
    auto* dispatch =
        dynamic_cast<EditDispatch*>(editAgent->getOrAddComponent("EditDispatch", "EditDispatch"));
    // The current target is not set again: in the translate mode that would give the camera back
    // and let the body sleep once more.
    if (dispatch && agent::Input::instance()->wasButtonCodeReleased("mouse 1") &&
        dispatch->getTarget() != getAgentNode())
        dispatch->setTarget(getAgentNode());
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
