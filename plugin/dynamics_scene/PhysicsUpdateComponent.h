// Steps the physics world by the frame step while its agent delivers POST_PHYSICS_UPDATE.
#pragma once

#include "agent/Component.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

// Nothing creates it: an agent file attaches it. Each one steps the world once a frame.
class PhysicsUpdateComponent : public agent::Component
{
public:
    const char* getClassName() override { return "PhysicsUpdateComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // Steps the terrain manager's world by the timer's frame step; nothing without a world.
    void postPhysicsUpdate() override;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
