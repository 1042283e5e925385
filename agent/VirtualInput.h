// A named action bound to a positive and a negative button code and, optionally, a joystick axis.
#pragma once

#include <string>

namespace quorvis
{
namespace agent
{

class VirtualInput
{
public:
    // Axis values in [-dead, dead] count as rest.
    bool inDeadZone(float v) const { return -dead <= v && v <= dead; }

    // Virtual inputs are equal and ordered by name alone.
    bool operator==(const VirtualInput& other) const { return name == other.name; }
    bool operator<(const VirtualInput& other) const { return name < other.name; }

    std::string name;
    std::string pos;    // code of the positive direction (or of the button itself)
    std::string neg;    // code of the negative direction
    float scale = 1.0f; // applied to axis values
    float dead = 0.0f;  // dead zone half-width
    int axis = -1;      // joystick axis number; -1 means no axis
    int joyNum = -1;    // joystick of the axis
};

} // namespace agent
} // namespace quorvis
