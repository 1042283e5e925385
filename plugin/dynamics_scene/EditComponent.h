// Makes its agent the edit target when the left mouse button is released over it.
#pragma once

#include "agent/Component.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class EditComponent : public agent::Component
{
public:
    const char* getClassName() override { return "EditComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // Every release makes sure the root has "EditAgent" with its "EditDispatch"; a left release selects.
    void mouseRelease() override;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
