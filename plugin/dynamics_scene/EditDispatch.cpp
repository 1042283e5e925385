/*
 * Routes the edit target to one of two mode components that live on the same agent. The first
 * setTarget() call creates the translate mode, and update() can change modes only while there is a
 * target. A mode left behind stays on the agent and is found again by its class name.
 */
#include "plugin/dynamics_scene/EditDispatch.h"
#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"
#include "agent/Input.h"
#include "logging/Logger.h"
#include "plugin/dynamics_scene/EditModeInterface.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_LOG_CATEGORY(editorLog, "editor");

QUORVIS_REGISTER_COMPONENT(EditDispatch);

bool EditDispatch::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::UPDATE);
    return true;
}

EditModeInterface* EditDispatch::modeComponent(const char* className)
{
    return dynamic_cast<EditModeInterface*>(getAgentNode()->getOrAddComponent(className, className));
}

void EditDispatch::setTarget(agent::AgentNode* target)
{
    if (mode == nullptr)
        mode = modeComponent("EditTranslateComponent");
    if (mode)
        mode->setTarget(target);
}

agent::AgentNode* EditDispatch::getTarget()
{
    return mode ? mode->getTarget() : nullptr;
}

void EditDispatch::update()
{
    if (mode == nullptr || mode->getTarget() == nullptr)
        return;
    agent::Input* input = agent::Input::instance();
    EditModeInterface* chosen = nullptr;
    if (input->wasButtonPressed("t"))
    {
        QUORVIS_LOG(editorLog, LEVEL_INFO, "Enabling Translate Component");
        chosen = modeComponent("EditTranslateComponent");
    }
    // Not an else: with both keys in one frame the translate component is still fetched, then
    // replaced as the choice.
    if (input->wasButtonPressed("r"))
    {
        QUORVIS_LOG(editorLog, LEVEL_INFO, "Enabling Rotate Component");
        chosen = modeComponent("EditRotateComponent");
    }
    if (chosen == nullptr)
        return;
    if (chosen == mode)
    {
        mode->toggle();
        return;
    }
    // The target is read before it is cleared, as the old mode then answers null. Clearing it
    // hides the old gizmo before the new one shows.
    agent::AgentNode* target = mode->getTarget();
    mode->setTarget(nullptr);
    chosen->setTarget(target);
    mode = chosen;
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
