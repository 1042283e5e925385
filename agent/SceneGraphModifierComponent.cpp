/*
 * Stores tree edits as parent and child pairs and plays them back in update.
 */
#include "agent/SceneGraphModifierComponent.h"

#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"

namespace quorvis
{
namespace agent
{

QUORVIS_REGISTER_COMPONENT(SceneGraphModifierComponent);

void SceneGraphModifierComponent::scheduleAddChild(AgentNode* parent, AgentNode* child)
{
    pendingAdds.emplace_back(parent, child);
}

void SceneGraphModifierComponent::scheduleRemoveChild(AgentNode* parent, AgentNode* child)
{
    pendingRemoves.emplace_back(parent, child);
}

void SceneGraphModifierComponent::update()
{
    // Additions run before removals whatever the order of scheduling, so a pair queued in both
    // lists ends up detached. The parent must not be null.
    for (const auto& edit : pendingAdds)
        edit.first->addChild(edit.second);
    pendingAdds.clear();
    for (const auto& edit : pendingRemoves)
        edit.first->removeChild(edit.second);
    pendingRemoves.clear();
}

} // namespace agent
} // namespace quorvis
