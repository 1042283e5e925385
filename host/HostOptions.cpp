#include "host/HostOptions.h"

#include <cerrno>
#include <cstdlib>

namespace quorvis
{
namespace host
{

const char* usage()
{
    return "usage: quorvis_host [--root DIR] [--config FILE] [--frames N] [--no-window] [--joystick-script "
           "FILE]\n"
           "                    [--scenario NAME]\n"
           "  --root DIR              application root to run in (default: ../root beside the program)\n"
           "  --config FILE           configuration file under the root (default: config.xml)\n"
           "  --frames N              without a window: stop after N frames (default: run until the "
           "application\n"
           "                          quits)\n"
           "  --no-window             run the frames without a window, OpenGL or the Qt shell\n"
           "  --joystick-script FILE  timed joystick values in place of the joysticks\n"
           "  --scenario NAME         open that scenario of the root's scenario folder at start (window "
           "only)\n";
}

bool parseOptions(int argc, const char* const argv[], HostOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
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
    if (options.noWindow && !options.scenario.empty())
    {
        error = "--scenario needs the window: scenarios are opened by the Qt shell";
        return false;
    }
    return true;
}

} // namespace host
} // namespace quorvis
