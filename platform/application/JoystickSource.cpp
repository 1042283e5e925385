/*
 * Turns joystick state into change events, either from SDL2's devices or from a timed script. The
 * SDL side compares fresh readings with the values it stored at the last poll and reports the
 * differences. The script side parses and sorts its lines on loading, then moves a cursor forward
 * as the frame timer passes their times. Both append to the caller's list, so clearing it between
 * polls is the caller's job.
 */
#include "platform/application/JoystickSource.h"
#include "platform/timer/Timer.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace quorvis
{
namespace application
{

// The last values seen on an open joystick. They start as released and 0, so a button already held
// when the source is made is reported as down by the first poll.
struct SdlJoystickSource::Device
{
    SDL_Joystick* joystick;
    std::vector<bool> buttons;
    std::vector<Sint16> axes;
};

SdlJoystickSource::SdlJoystickSource()
{
    initialised = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!initialised)
        return;
    // Events carry the position in this list, not SDL's index: a joystick that fails to open is
    // left out and those after it move down by one. SDL answers a negative count on error, which
    // max turns into 0 before the cast to an unsigned size.
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_Joystick* joystick = SDL_JoystickOpen(index))
            devices.push_back(std::make_unique<Device>(Device{
                joystick, std::vector<bool>(std::size_t(std::max(0, SDL_JoystickNumButtons(joystick)))),
                std::vector<Sint16>(std::size_t(std::max(0, SDL_JoystickNumAxes(joystick))))}));
}

SdlJoystickSource::~SdlJoystickSource()
{
    for (const std::unique_ptr<Device>& device : devices)
        SDL_JoystickClose(device->joystick);
    if (initialised)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlJoystickSource::poll(std::vector<JoystickEvent>& events)
{
    if (devices.empty())
        return;
    SDL_JoystickUpdate();
    for (std::size_t d = 0; d < devices.size(); ++d)
    {
        Device& device = *devices[d];
        for (std::size_t b = 0; b < device.buttons.size(); ++b)
        {
            const bool down = SDL_JoystickGetButton(device.joystick, int(b)) != 0;
            if (down != device.buttons[b])
                events.push_back(
                    {down ? JoystickEvent::BUTTON_DOWN : JoystickEvent::BUTTON_UP, int(d), int(b)});
            device.buttons[b] = down;
        }
        for (std::size_t a = 0; a < device.axes.size(); ++a)
        {
            const Sint16 position = SDL_JoystickGetAxis(device.joystick, int(a));
            // SDL's range is lopsided: 32767 gives 1.0, but -32768 / 32767 falls just below -1 and
            // is clamped.
            if (position != device.axes[a])
                events.push_back({JoystickEvent::AXIS, int(d), int(a), std::max(-1.0f, position / 32767.0f)});
            device.axes[a] = position;
        }
    }
}

bool ScriptedJoystickSource::load(const std::string& path, std::string& error)
{
    std::ifstream file(path);
    if (!file)
    {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return loadText(text.str(), error);
}

bool ScriptedJoystickSource::loadText(const std::string& text, std::string& error)
{
    std::vector<Timed> lines;
    int highest = -1;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first))
            continue;
        // Reading the first word was just a test for a blank line, so the line is read again from
        // its start. A one-word line has already set the end flag, which str() leaves in place and
        // clear() removes.
        fields.str(line);
        fields.clear();
        Timed timed{0.0, {JoystickEvent::AXIS, 0, 0}};
        std::string kind, state, rest;
        bool ok = bool(fields >> timed.time >> timed.event.device >> kind >> timed.event.index);
        if (ok && kind == "button")
        {
            ok = bool(fields >> state) && (state == "down" || state == "up");
            timed.event.kind = state == "down" ? JoystickEvent::BUTTON_DOWN : JoystickEvent::BUTTON_UP;
        }
        else if (ok && kind == "axis")
            ok = bool(fields >> timed.event.value) && timed.event.value >= -1.0f && timed.event.value <= 1.0f;
        else
            ok = false;
        // A word left over makes the line invalid, so "1.5 0 button 2 down now" is refused.
        ok = ok && !(fields >> rest) && timed.event.device >= 0 && timed.event.index >= 0;
        if (!ok)
        {
            error = "line " + std::to_string(number) + " is not a joystick event: " + line;
            return false;
        }
        highest = std::max(highest, timed.event.device);
        lines.push_back(timed);
    }
    // The stable sort keeps file order among equal times, so a press and release at the same
    // second stay in that order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
    // Replaced after all lines have parsed, so a failed load leaves the former script running.
    // Text without events gives -1 + 1 = 0 devices.
    script = std::move(lines);
    next = 0;
    numDevices = highest + 1;
    return true;
}

void ScriptedJoystickSource::poll(std::vector<JoystickEvent>& events)
{
    const double now = timer::Timer::instance()->getTimeInSeconds();
    // One poll can deliver several events: with times 0.2, 0.4 and 0.9 and the timer at 0.5, the
    // first two go out and the cursor waits at the third.
    for (; next < script.size() && script[next].time <= now; ++next)
        events.push_back(script[next].event);
}

} // namespace application
} // namespace quorvis
