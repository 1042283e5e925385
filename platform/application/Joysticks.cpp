/*
 * Fans the source's changes out to the press observers, the named inputs and the handler plug-ins.
 * A poll collects the events, translates the device index into its assigned number, and delivers
 * them in the order the source gave.
 */
#include "platform/application/Joysticks.h"
#include "agent/Input.h"
#include "platform/application/JoystickHandlerPlugin.h"

#include <algorithm>

namespace quorvis
{
namespace application
{

Joysticks::Joysticks() : source(std::make_unique<SdlJoystickSource>()) {}

Joysticks::~Joysticks() = default;

void Joysticks::setSource(std::unique_ptr<JoystickSource> newSource)
{
    // The remapping is kept and applies to the new source's device indices.
    source = std::move(newSource);
}

void Joysticks::resetJoystickMapping()
{
    // Cleared before the handlers are told, so one that asks for a number in its callback already
    // gets the plain index.
    numbers.clear();
    for (plugin::JoystickHandlerPlugin* handler : handlers)
        handler->joysticksRemapped();
}

void Joysticks::setJoystickRemapping(int device, int number)
{
    numbers[device] = number;
    for (plugin::JoystickHandlerPlugin* handler : handlers)
        handler->joysticksRemapped();
}

int Joysticks::getJoystickNumber(int device) const
{
    const auto found = numbers.find(device);
    return found == numbers.end() ? device : found->second;
}

void Joysticks::addHandler(plugin::JoystickHandlerPlugin* handler)
{
    // A handler added twice would otherwise hear of the same event twice.
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
        handlers.push_back(handler);
}

int Joysticks::addPressObserver(std::function<void(int)> observer)
{
    pressObservers[nextObserverKey] = std::move(observer);
    // Keys count up and are not reused, so removing an old key cannot hit a later observer.
    return nextObserverKey++;
}

void Joysticks::removePressObserver(int key)
{
    pressObservers.erase(key);
}

void Joysticks::poll()
{
    if (!source)
        return;
    // The source appends, so last frame's events must go first; the member keeps its capacity
    // between frames.
    events.clear();
    source->poll(events);
    agent::Input* input = agent::Input::instance();
    for (const JoystickEvent& event : events)
    {
        const int number = getJoystickNumber(event.device);
        switch (event.kind)
        {
        case JoystickEvent::BUTTON_DOWN:
            // Observers get the raw index, unaffected by remapping. An observer must not remove
            // itself during the call, because the loop still stands on its map entry.
            for (const auto& [key, observer] : pressObservers)
                observer(event.device);
            input->pressJoystickButton(number, event.index);
            for (plugin::JoystickHandlerPlugin* handler : handlers)
                handler->joystickButtonPressed(number, event.index);
            break;
        case JoystickEvent::BUTTON_UP:
            input->releaseJoystickButton(number, event.index);
            for (plugin::JoystickHandlerPlugin* handler : handlers)
                handler->joystickButtonReleased(number, event.index);
            break;
        case JoystickEvent::AXIS:
            input->setJoystickAxisValue(number, event.index, event.value);
            for (plugin::JoystickHandlerPlugin* handler : handlers)
                handler->joystickAxisChanged(number, event.index, event.value);
            break;
        }
    }
}

} // namespace application
} // namespace quorvis
