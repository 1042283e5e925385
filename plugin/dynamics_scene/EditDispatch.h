// Holds the active edit mode on "EditAgent", hands it the target and switches modes with "t" and "r".
#pragma once

#include "agent/Component.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class EditModeInterface;

class EditDispatch : public agent::Component
{
public:
    const char* getClassName() override { return "EditDispatch"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // With a target: "t" chooses the translate mode, "r" the rotate mode (rotate wins when both came); the
    // target moves to a newly chosen mode, and choosing the current one toggles it.
    void update() override;

    // The first target starts the translate mode.
    void setTarget(agent::AgentNode* target);
    agent::AgentNode* getTarget();

private:
    EditModeInterface* modeComponent(const char* className);

    // A component of this agent, not owned here.
    EditModeInterface* mode = nullptr;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
