// Loads the application plug-ins and hands each of their roles to the core.
#pragma once

#include <string>
#include <vector>

class QObject;

namespace quorvis
{
namespace application
{

class Application;
namespace plugin
{
class JoystickHandlerPlugin;
}

class PluginRoles
{
public:
    explicit PluginRoles(Application& application) : application(application) {}

    // For each file in order (a path, or a name in the program's folder): a plug-in whose metadata names an
    // interface id that is none of the five application roles is skipped with a WARN on "application"
    // before it is instantiated; one that is missing, is no plug-in or does not load is skipped with a WARN.
    // Every role the object has is then taken: frame-update and mouse-handler plug-ins join the core's lists,
    // drop handlers its handlers, joystick handlers the joysticks and the list below, scene plug-ins get the
    // scene root. Answers how many plug-ins were taken.
    int load(const std::vector<std::string>& files);

    // The joystick handlers taken so far, for the host to read the controls files with.
    const std::vector<plugin::JoystickHandlerPlugin*>& getJoystickHandlers() const
    {
        return joystickHandlers;
    }

    // Whether the id is one of the five roles'.
    static bool isApplicationInterface(const std::string& interfaceId);

private:
    void takeRoles(QObject* object);

    Application& application;
    std::vector<plugin::JoystickHandlerPlugin*> joystickHandlers;
};

} // namespace application
} // namespace quorvis
