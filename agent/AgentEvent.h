// The sixteen kinds of agent events; each value indexes one signal of every agent.
#pragma once

#include <cstdint>

namespace quorvis
{
namespace agent
{

// A scoped event value: written AgentEvent::UPDATE, stored and listed as AgentEvent.
struct AgentEvent
{
    enum _AgentEventEnum : std::int32_t
    {
        PRE_PHYSICS_UPDATE = 0,
        PRE_PHYSICS_TICK = 1,  // before each physics substep, nested inside POST_PHYSICS_UPDATE
        POST_PHYSICS_TICK = 2, // after each physics substep, nested inside POST_PHYSICS_UPDATE
        POST_PHYSICS_UPDATE = 3,
        UPDATE = 4,
        POST_UPDATE = 5,
        MOUSE_PRESS = 6,
        MOUSE_RELEASE = 7,
        MOUSE_DRAG = 8,
        MOUSE_ENTER = 9,
        MOUSE_OVER = 10,
        MOUSE_EXIT = 11,
        WINDOW_RESIZE = 12,
        // 13 is unused: delivering it calls no component.
        AGENT_CREATED = 14,
        AGENT_MODIFIED = 15
    };

    // Number of event values, the unused 13 included.
    static constexpr int COUNT = 16;

    constexpr AgentEvent(_AgentEventEnum event = PRE_PHYSICS_UPDATE) : value(event) {}
    constexpr operator _AgentEventEnum() const { return value; }

    // True for the values 0 to 15.
    constexpr bool isValid() const { return value >= 0 && value < COUNT; }

    _AgentEventEnum value;
};

} // namespace agent
} // namespace quorvis
