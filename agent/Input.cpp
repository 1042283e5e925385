/*
 * Turns raw button and axis events into per-frame status that can be asked for by code or by
 * virtual input name. Presses, releases and axis values write into two maps, where an edge flag is
 * set only when the state changes. Queries by name go through the virtual input to a code or an
 * axis and then to its status. Call update after the frame's readers are done, as it wipes the
 * edges they look for.
 */
#include "agent/Input.h"

#include "logging/Logger.h"

#include <ostream>

QUORVIS_LOG_CATEGORY(inputLog, "input");

namespace quorvis
{
namespace agent
{

namespace
{

// This fixed threshold decides the edges and is separate from a virtual input's dead zone: with
// dead 0.3, an axis going from 0 to 0.2 gets a press edge, yet getAxis takes it as rest.
bool isActive(float value)
{
    return value > Input::axisThreshold || value < -Input::axisThreshold;
}

const InputStatus restStatus;

} // namespace

Input* Input::_instance = nullptr;

Input* Input::instance()
{
    if (!_instance)
        _instance = new Input;
    return _instance;
}

Input::Input() = default;
Input::~Input() = default;

void Input::addVirtualInput(const VirtualInput& input)
{
    QUORVIS_LOG(inputLog, LEVEL_INFO,
                "Adding virtual input " << input.name << "\n  axis   " << input.axis << "\n  joyNum "
                                        << input.joyNum << "\n  pos    " << input.pos << "\n  neg    "
                                        << input.neg << "\n  dead   " << input.dead);
    virtualInputs.emplace(input.name, input);
}

VirtualInput& Input::getVirtualInput(const std::string& name)
{
    return virtualInputs[name];
}

std::list<std::string> Input::getVirtualInputNames() const
{
    std::list<std::string> names;
    for (const auto& entry : virtualInputs)
        names.push_back(entry.first);
    return names;
}

bool Input::isAxis(const std::string& name) const
{
    const VirtualInput* input = getVirtualInputPtr(name);
    return input && input->axis != -1;
}

// The -1 form is a code of its own: (-1, 3) gives "joystick button 3" and (0, 3) gives "joystick 0
// button 3", and pressing one leaves the other untouched.
std::string Input::createJoystickCode(int joystick, int button) const
{
    const std::string joystickPart = joystick == -1 ? "joystick" : "joystick " + std::to_string(joystick);
    return joystickPart + " button " + std::to_string(button);
}

std::string Input::createMouseCode(int button) const
{
    return "mouse " + std::to_string(button);
}

void Input::pressButton(const std::string& code)
{
    if (!enabled)
        return;
    QUORVIS_LOG(inputLog, LEVEL_INFO, "Press \"" << code << "\"");
    InputStatus& status = buttons[code];
    // A repeated press while held makes no new edge. A press and release within one frame leave
    // both edges set and isPressed false, so a short tap can still be seen.
    if (!status.isPressed)
        status.wasPressed = true;
    status.isPressed = true;
}

void Input::releaseButton(const std::string& code)
{
    if (!enabled)
        return;
    QUORVIS_LOG(inputLog, LEVEL_INFO, "Release \"" << code << "\"");
    InputStatus& status = buttons[code];
    if (status.isPressed)
        status.wasReleased = true;
    status.isPressed = false;
}

void Input::pressJoystickButton(int joystick, int button)
{
    pressButton(createJoystickCode(joystick, button));
}

void Input::releaseJoystickButton(int joystick, int button)
{
    releaseButton(createJoystickCode(joystick, button));
}

void Input::pressMouseButton(int button)
{
    pressButton(createMouseCode(button));
}

void Input::releaseMouseButton(int button)
{
    releaseButton(createMouseCode(button));
}

void Input::setJoystickAxisValue(int joystick, int axis, float value)
{
    InputStatus& status = joystickAxes[{joystick, axis}];
    // The old value must be judged before it is overwritten. From 0 to 0.5 sets wasPressed and
    // from 0.5 to 0.1 sets wasReleased, but a jump from 0.5 to -0.5 stays active and sets neither.
    const bool wasActive = isActive(status.value);
    if (isActive(value) && !wasActive)
        status.wasPressed = true;
    else if (!isActive(value) && wasActive)
        status.wasReleased = true;
    status.value = value;
}

// A known axis gives a live view that later values show through; for an unknown axis the result
// stays at rest even once that axis is set.
const InputStatus& Input::getJoystickAxis(int joystick, int axis) const
{
    const auto found = joystickAxes.find({joystick, axis});
    return found == joystickAxes.end() ? restStatus : found->second;
}

bool Input::read(const InputStatus& status, Flag flag)
{
    switch (flag)
    {
    case Flag::IsPressed:
        return status.isPressed;
    case Flag::WasPressed:
        return status.wasPressed;
    case Flag::WasReleased:
        return status.wasReleased;
    }
    return false;
}

bool Input::codeFlag(const std::string& code, Flag flag) const
{
    if (!enabled || code.empty())
        return false;
    const InputStatus* status = getInputStatus(code);
    return status && read(*status, flag);
}

bool Input::isButtonCodePressed(const std::string& code) const
{
    return codeFlag(code, Flag::IsPressed);
}

bool Input::wasButtonCodePressed(const std::string& code) const
{
    return codeFlag(code, Flag::WasPressed);
}

bool Input::wasButtonCodeReleased(const std::string& code) const
{
    return codeFlag(code, Flag::WasReleased);
}

float Input::axisValue(const VirtualInput& input) const
{
    return getJoystickAxis(input.joyNum, input.axis).value;
}

// A name without a virtual input is tried as a raw code. For a virtual input only pos is looked
// up, never neg, and the axis value is compared unscaled.
bool Input::nameFlag(const std::string& name, Flag flag) const
{
    if (!enabled)
        return false;
    const VirtualInput* input = getVirtualInputPtr(name);
    if (!input)
        return codeFlag(name, flag);
    // Only the positive direction of an axis counts as a press.
    if (input->axis != -1 && axisValue(*input) > input->dead)
        return true;
    return codeFlag(input->pos, flag);
}

bool Input::isButtonPressed(const std::string& name) const
{
    return nameFlag(name, Flag::IsPressed);
}

bool Input::wasButtonPressed(const std::string& name) const
{
    return nameFlag(name, Flag::WasPressed);
}

bool Input::wasButtonReleased(const std::string& name) const
{
    return nameFlag(name, Flag::WasReleased);
}

// With dead 0.2 and scale 2, a value of 0.8 gives 1.6, as nothing is clamped, while 0.1 lies in
// the dead zone and leaves the answer to the buttons.
float Input::getAxis(const std::string& name) const
{
    const VirtualInput* input = enabled ? getVirtualInputPtr(name) : nullptr;
    if (!input)
        return 0.0f;
    if (input->axis != -1)
    {
        const float value = axisValue(*input);
        if (!input->inDeadZone(value))
            return value * input->scale;
    }
    // pos is taken as a virtual input name first and as a code second, and it wins when both
    // directions are held.
    if (isButtonPressed(input->pos))
        return 1.0f;
    if (isButtonPressed(input->neg))
        return -1.0f;
    return 0.0f;
}

void Input::setMouse(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void Input::getMouse(int& x, int& y) const
{
    x = mouseX;
    y = mouseY;
}

// The latest delta replaces the one before instead of adding to it, and 0 ends scrolling. update
// does not reset either field.
void Input::updateMouseScrollDelta(int delta)
{
    mouseScrollDelta = delta;
    mouseScrolling = delta != 0;
}

void Input::setMouseScrolling(bool scrolling)
{
    mouseScrolling = scrolling;
}

bool Input::isMouseScrolling() const
{
    return enabled && mouseScrolling;
}

void Input::getMouseScrollDelta(double& delta) const
{
    delta = mouseScrollDelta;
}

void Input::update()
{
    const auto clearEdges = [](auto& statuses)
    {
        for (auto& entry : statuses)
            entry.second.wasPressed = entry.second.wasReleased = false;
    };
    clearEdges(buttons);
    clearEdges(joystickAxes);
}

namespace
{

void writeFlags(std::ostream& os, const InputStatus& status)
{
    if (status.wasPressed)
        os << " wasPressed";
    if (status.wasReleased)
        os << " wasReleased";
    if (status.isPressed)
        os << " isPressed";
}

bool anyFlag(const InputStatus& status)
{
    return status.wasPressed || status.wasReleased || status.isPressed;
}

} // namespace

// Virtual inputs are printed through getAxis, so they read 0 while input is off, but buttons and
// axes show their recorded state. With fire bound to a freshly pressed "a", the line is ",fire=1,a
// wasPressed isPressed".
void Input::dumpInfo(std::ostream& os) const
{
    for (const auto& entry : virtualInputs)
        os << "," << entry.first << "=" << getAxis(entry.first);
    for (const auto& entry : buttons)
    {
        if (!anyFlag(entry.second))
            continue;
        os << "," << entry.first << " ";
        writeFlags(os, entry.second);
    }
    for (const auto& entry : joystickAxes)
    {
        const InputStatus& status = entry.second;
        const bool active = isActive(status.value);
        if (!active && !anyFlag(status))
            continue;
        os << ", joy " << entry.first.first << ":" << entry.first.second << " ";
        if (active)
            os << " " << status.value;
        writeFlags(os, status);
    }
}

// The pointer stays valid as more inputs are added, since std::map does not move its entries and
// none are erased.
VirtualInput* Input::getVirtualInputPtr(const std::string& name)
{
    const auto found = virtualInputs.find(name);
    return found == virtualInputs.end() ? nullptr : &found->second;
}

const VirtualInput* Input::getVirtualInputPtr(const std::string& name) const
{
    const auto found = virtualInputs.find(name);
    return found == virtualInputs.end() ? nullptr : &found->second;
}

InputStatus* Input::getInputStatus(const std::string& code)
{
    const auto found = buttons.find(code);
    return found == buttons.end() ? nullptr : &found->second;
}

const InputStatus* Input::getInputStatus(const std::string& code) const
{
    const auto found = buttons.find(code);
    return found == buttons.end() ? nullptr : &found->second;
}

} // namespace agent
} // namespace quorvis
