/*
 * Turns the command line into HostOptions in one pass from left to right, then checks the
 * combinations that exclude each other. Numbers are read strictly: the whole text has to convert,
 * so trailing characters are refused. The first error ends the parse with a message, and fields
 * read before it keep their new values, so the options mean nothing after a false result.
 */
#include "host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quorvis
{
namespace host
{

const char* usage()
{
    // The defaults and limits quoted here repeat the initialisers of HostOptions and the checks in
    // parseOptions, so a change to one needs the other.
    return "usage: quorvis_host [--root DIR] [--config FILE] [--frames N] [--no-window] [--joystick-script "
           "FILE]\n"
           "                    [--scenario NAME] [--record FILE | --playback FILE [--playback-factor F]]\n"
           "                    [--dig-switch S:A]...\n"
           "  --root DIR              application root to run in (default: ../root beside the program)\n"
           "  --config FILE           configuration file under the root (default: config.xml)\n"
           "  --frames N              without a window: stop after N frames (default: run until the "
           "application\n"
           "                          quits)\n"
           "  --no-window             run the frames without a window, OpenGL or the Qt shell\n"
           "  --joystick-script FILE  timed joystick values in place of the joysticks\n"
           "  --scenario NAME         open that scenario of the root's scenario folder at start (window "
           "only)\n"
           "  --record FILE           record the DIS traffic received into FILE (written at the end)\n"
           "  --playback FILE         play the DIS recording FILE onto the network\n"
           "  --playback-factor F     playback pace, 2 plays twice as fast (default: 1)\n"
           "  --dig-switch S:A        at S seconds after the first frame set the dig action to A (0 "
           "nothing,\n"
           "                          1 show the tool, 2 dig, 3 pour) at the cursor; may be repeated\n";
}

namespace
{

// A whole string as a finite number.
bool toNumber(const std::string& text, double& number)
{
    // strtod stops at the first character it cannot use, so "2x" leaves end on the x and is
    // refused. Empty text leaves end on the terminator and needs its own test. errno is cleared
    // first because strtod sets it on a range error but never resets it, and isfinite refuses
    // "nan" and "inf", which strtod accepts.
    char* end = nullptr;
    errno = 0;
    number = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && errno == 0 && std::isfinite(number);
}

bool parseDigSwitch(const std::string& text, std::pair<double, int>& digSwitch)
{
    // The split is at the first colon: "4.5:3" gives 4.5 and 3, while "1:2:3" leaves "2:3" as the
    // action, which toNumber refuses. The action is read as a double so that 1.5 is refused by the
    // floor comparison rather than cut to 1.
    const auto colon = text.find(':');
    double seconds = 0.0, action = 0.0;
    if (colon == std::string::npos || !toNumber(text.substr(0, colon), seconds) ||
        !toNumber(text.substr(colon + 1), action) || seconds < 0.0 || action != std::floor(action) ||
        action < 0.0 || action > 3.0)
        return false;
    digSwitch = {seconds, int(action)};
    return true;
}

} // namespace

bool parseOptions(int argc, const char* const argv[], HostOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // Taking the value advances i, so the loop does not read it as an option. The next
        // argument is taken whatever it looks like: "--root --no-window" makes "--no-window" the
        // root.
        auto value = [&](std::string& into)
        {
            if (i + 1 >= argc)
            {
                error = option + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        // Help does not end the parse, so a bad argument after it still returns false.
        if (option == "--help" || option == "-h")
            options.help = true;
        else if (option == "--no-window")
            options.noWindow = true;
        else if (option == "--root")
        {
            if (!value(options.root))
                return false;
        }
        else if (option == "--config")
        {
            if (!value(options.configFile))
                return false;
        }
        else if (option == "--joystick-script")
        {
            if (!value(options.joystickScript))
                return false;
        }
        else if (option == "--record")
        {
            if (!value(options.recordFile))
                return false;
        }
        else if (option == "--playback")
        {
            if (!value(options.playbackFile))
                return false;
        }
        else if (option == "--playback-factor")
        {
            std::string text;
            double factor = 0.0;
            if (!value(text))
                return false;
            if (!toNumber(text, factor) || factor <= 0.0 || factor > 1000.0)
            {
                error = "--playback-factor needs a number above 0 (at most 1000), not \"" + text + "\"";
                return false;
            }
            options.playbackFactor = float(factor);
        }
        else if (option == "--dig-switch")
        {
            std::string text;
            std::pair<double, int> digSwitch;
            if (!value(text))
                return false;
            if (!parseDigSwitch(text, digSwitch))
            {
                error = "--dig-switch needs SECONDS:ACTION with an action of 0 to 3, not \"" + text + "\"";
                return false;
            }
            // Switches collect in command-line order, not sorted by time. The other options that
            // take a value keep the last one given.
            options.digSwitches.push_back(digSwitch);
        }
        else if (option == "--scenario")
        {
            if (!value(options.scenario))
                return false;
        }
        else if (option == "--frames")
        {
            std::string text;
            if (!value(text))
                return false;
            char* end = nullptr;
            errno = 0;
            // A number too large for long comes back clamped with errno set to ERANGE, so only
            // errno reveals it. "-1" converts without error and is refused by the sign test.
            const long frames = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || errno != 0 || frames < 0)
            {
                error = "--frames needs a whole number of 0 or more, not \"" + text + "\"";
                return false;
            }
            options.frames = frames;
        }
        else
        {
            error = "unknown option " + option;
            return false;
        }
    }
    // Combinations are checked after the loop, when every option is known, so the order in which
    // they were given does not matter.
    if (options.noWindow && !options.scenario.empty())
    {
        error = "--scenario needs the window: scenarios are opened by the Qt shell";
        return false;
    }
    if (!options.recordFile.empty() && !options.playbackFile.empty())
    {
        error = "--record and --playback exclude each other (the endpoint records or plays, not both)";
        return false;
    }
    return true;
}

} // namespace host
} // namespace quorvis
