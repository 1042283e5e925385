// The application's joysticks: their numbering, the count the controls files declare, and delivery into
// the named inputs.
#pragma once

#include "platform/application/JoystickSource.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace quorvis
{
namespace application
{
namespace plugin
{
class JoystickHandlerPlugin;
}

// Main thread only. Devices are known by the source's index; the inputs and handlers see each device by
// its assigned number (the index itself until a remapping names it).
class Joysticks
{
public:
    Joysticks();
    ~Joysticks();

    // Replaces the device source (SDL2's by default); null leaves no devices.
    void setSource(std::unique_ptr<JoystickSource> source);
    int getNumDevices() const { return source ? source->getNumDevices() : 0; }

    // What the vehicle-controls files declared; 0 until set.
    int getNumJoysticks() const { return numJoysticks; }
    void setNumJoysticks(int count) { numJoysticks = count; }

    void resetJoystickMapping();
    void setJoystickRemapping(int device, int number);
    int getJoystickNumber(int device) const;

    void addHandler(plugin::JoystickHandlerPlugin* handler);
    // Told of the device index of every button press, before it is delivered; returns a key for removal.
    int addPressObserver(std::function<void(int device)> observer);
    void removePressObserver(int key);

    // Reads the source and hands every change to agent::Input and the handlers, by number.
    void poll();

private:
    std::unique_ptr<JoystickSource> source;
    int numJoysticks = 0;
    std::map<int, int> numbers;
    std::vector<plugin::JoystickHandlerPlugin*> handlers;
    std::map<int, std::function<void(int)>> pressObservers;
    int nextObserverKey = 0;
    std::vector<JoystickEvent> events;
};

} // namespace application
} // namespace quorvis
