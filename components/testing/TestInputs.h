// Drives named input axes and buttons in tests, as joysticks and keys would.
#pragma once

#include <string>

namespace quorvis
{
namespace components::testing
{

// Sets the axis `name` to `value` (-1 to 1). The first call for a name binds a virtual input of that name to
// an axis of joystick 0 of its own, so that the name reads as an axis (agent::Input::isAxis) from then on.
void setAxis(const std::string& name, float value);
// Holds or lets go of the button code (a key such as "fire" or "/").
void holdButton(const std::string& code, bool held);
// Lets go of every button held through holdButton and sets every axis set through setAxis to 0.
void releaseAll();

} // namespace components::testing
} // namespace quorvis
