// The DIS-agent library's entry point: registers its components with the agent framework.
#pragma once

#include "agent/Component.h"

namespace quorvis
{
namespace dis_agent
{

// The component that vehicle agents carry so that other stations learn of their collisions. This system
// only needs agents naming it to load; it records nothing and sends nothing.
class DISCollisionComponent : public agent::Component
{
public:
    const char* getClassName() override { return "DISCollisionComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
};

} // namespace dis_agent
} // namespace quorvis

// Registers "DISCollisionComponent" with agent::SimObjectDB; calling it again changes nothing.
extern "C" __attribute__((visibility("default"))) void quorvis_dis_agent_init();
