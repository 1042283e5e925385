// State of one button or joystick axis as components see it during a frame.
#pragma once

namespace quorvis
{
namespace agent
{

struct InputStatus
{
    bool wasPressed = false;  // a press edge since the last Input::update
    bool wasReleased = false; // a release edge since the last Input::update
    bool isPressed = false;   // held; never set for axes
    float value = 0.0f;       // latest axis value (axes only)
};

} // namespace agent
} // namespace quorvis
