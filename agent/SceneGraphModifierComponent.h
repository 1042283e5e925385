// Queues additions and removals of child agents and carries them out at its agent's next UPDATE.
#pragma once

#include "agent/Component.h"

#include <list>
#include <utility>

namespace quorvis
{
namespace agent
{

// Lets handlers change the tree during a delivery. Connected to every event; only update acts. Holds plain
// agent pointers: a queued agent must live until the update.
class SceneGraphModifierComponent : public Component
{
public:
    SceneGraphModifierComponent() = default;
    SceneGraphModifierComponent(const SceneGraphModifierComponent& other) = default;
    SceneGraphModifierComponent& operator=(const SceneGraphModifierComponent& other) = default;

    const char* getClassName() override { return "SceneGraphModifierComponent"; }
    // All queued additions, in order, then all queued removals; both queues are emptied.
    void update() override;

    void scheduleAddChild(AgentNode* parent, AgentNode* child);
    // The child is detached at the update, not deleted.
    void scheduleRemoveChild(AgentNode* parent, AgentNode* child);

private:
    using Edits = std::list<std::pair<AgentNode*, AgentNode*>>;
    Edits pendingAdds;
    Edits pendingRemoves;
};

} // namespace agent
} // namespace quorvis
