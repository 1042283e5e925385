// Where joystick activity comes from: SDL2's devices, or a script of timed values in their place.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace application
{

// One change on a device, devices by their index as the source numbers them.
struct JoystickEvent
{
    enum Kind
    {
        BUTTON_DOWN,
        BUTTON_UP,
        AXIS
    };
    Kind kind;
    int device;
    int index;          // button or axis number
    float value = 0.0f; // axis position in [-1, 1]
};

// Polled on the main thread once per frame.
class JoystickSource
{
public:
    virtual ~JoystickSource() = default;
    virtual int getNumDevices() const = 0;
    // Appends what changed since the previous poll.
    virtual void poll(std::vector<JoystickEvent>& events) = 0;
};

// Every joystick SDL2 finds when it is made; axes scaled from SDL's range to [-1, 1].
class SdlJoystickSource : public JoystickSource
{
public:
    SdlJoystickSource();
    ~SdlJoystickSource() override;
    SdlJoystickSource(const SdlJoystickSource&) = delete;
    SdlJoystickSource& operator=(const SdlJoystickSource&) = delete;

    int getNumDevices() const override { return int(devices.size()); }
    void poll(std::vector<JoystickEvent>& events) override;

private:
    struct Device;
    std::vector<std::unique_ptr<Device>> devices;
    bool initialised = false;
};

// Timed values from a text file in place of devices. One event per line, times in seconds of the frame
// timer, '#' starting a comment:
//   <time> <device> button <number> down|up
//   <time> <device> axis <number> <value>
// An event is delivered by the first poll at or after its time. The device count is one more than the
// highest device named.
class ScriptedJoystickSource : public JoystickSource
{
public:
    // False, with the line number in `error`, when the file cannot be read or a line does not parse.
    bool load(const std::string& path, std::string& error);
    bool loadText(const std::string& text, std::string& error);

    int getNumDevices() const override { return numDevices; }
    void poll(std::vector<JoystickEvent>& events) override;

private:
    struct Timed
    {
        double time;
        JoystickEvent event;
    };
    std::vector<Timed> script;
    std::size_t next = 0;
    int numDevices = 0;
};

} // namespace application
} // namespace quorvis
