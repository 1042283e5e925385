// The host's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorvis
{
namespace host
{

struct HostOptions
{
    // The application root to change into; empty: the folder "root" beside the program's folder.
    std::string root;
    // The configuration file, relative to the root unless absolute.
    std::string configFile = "config.xml";
    // Frames to run; 0 runs until the application is done.
    long frames = 0;
    // No OpenGL and no Qt shell: frames run the same driver without drawing.
    bool noWindow = false;
    // A file of timed joystick values used in place of the SDL2 devices.
    std::string joystickScript;
    // Record the DIS traffic received into this file (a pcap recording), relative to the root unless
    // absolute; written when the host ends.
    std::string recordFile;
    // Play this recording onto the network at playbackFactor times its recorded pace.
    std::string playbackFile;
    float playbackFactor = 1.0f;
    // The dig callback's action written at (seconds after the first frame, action 0 to 3).
    std::vector<std::pair<double, int>> digSwitches;
    // A scenario folder of the root's scenario directory, opened in the window before the first frame.
    std::string scenario;
    bool help = false;
};

// Reads the arguments after the program name. False, with a message in `error`, for an unknown option, a
// missing value, a frame count that is not a non-negative whole number, a playback factor that is not a
// positive number, a dig switch that is not SECONDS:ACTION with an action of 0 to 3, both recording and
// playback, or a scenario without the window.
bool parseOptions(int argc, const char* const argv[], HostOptions& options, std::string& error);

const char* usage();

} // namespace host
} // namespace quorvis
