/*
 * Feeds axis values and button presses to the one agent::Input and remembers what it has set, so
 * that releaseAll can undo it. The axis numbers and the held codes are kept in function-local
 * statics, which last from one test to the next in the same program.
 */
#include "components/testing/TestInputs.h"

#include "agent/Input.h"

#include <map>
#include <set>

namespace quorvis
{
namespace components::testing
{
namespace
{

std::map<std::string, int>& axes()
{
    static std::map<std::string, int> bound;
    return bound;
}

std::set<std::string>& heldButtons()
{
    static std::set<std::string> held;
    return held;
}

} // namespace

void setAxis(const std::string& name, float value)
{
    agent::Input* input = agent::Input::instance();
    auto found = axes().find(name);
    if (found == axes().end())
    {
        agent::VirtualInput virtualInput;
        virtualInput.name = name;
        virtualInput.joyNum = 0;
        // Numbers follow first use: 0, 1, 2. Nothing leaves the map, so its size is a number not
        // yet given out.
        virtualInput.axis = int(axes().size());
        input->addVirtualInput(virtualInput);
        found = axes().emplace(name, virtualInput.axis).first;
    }
    input->setJoystickAxisValue(0, found->second, value);
}

void holdButton(const std::string& code, bool held)
{
    if (held)
    {
        agent::Input::instance()->pressButton(code);
        heldButtons().insert(code);
    }
    else
    {
        agent::Input::instance()->releaseButton(code);
        heldButtons().erase(code);
    }
}

void releaseAll()
{
    for (const std::string& code : heldButtons())
        agent::Input::instance()->releaseButton(code);
    heldButtons().clear();
    // The bindings stay in the map, so a later setAxis reuses the axis.
    for (const auto& [name, axis] : axes())
        agent::Input::instance()->setJoystickAxisValue(0, axis, 0.0f);
    agent::Input::instance()->update();
}

} // namespace components::testing
} // namespace quorvis
