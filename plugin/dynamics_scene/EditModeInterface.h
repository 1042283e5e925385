// What the edit dispatcher asks of an edit mode (translate or rotate).
#pragma once

namespace quorvis
{
namespace agent
{
class AgentNode;
}

namespace plugin
{
namespace dynamics_scene
{

class EditModeInterface
{
public:
    // The agent to edit; null hides the gizmo.
    virtual void setTarget(agent::AgentNode* target) = 0;
    virtual agent::AgentNode* getTarget() = 0;
    // Switches the mode's variant (the translate mode's world alignment).
    virtual void toggle() = 0;
    virtual ~EditModeInterface() = default;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
