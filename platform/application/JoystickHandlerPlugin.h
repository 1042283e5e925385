// Plug-in role: reads a vehicle-controls file and builds what it names; told of joystick activity.
#pragma once

#include <QtPlugin>

#include <vector>

namespace quorvis
{
namespace xml_parser
{
class XMLHandler;
}

namespace application
{
namespace plugin
{

class JoystickHandlerPlugin
{
public:
    virtual ~JoystickHandlerPlugin() = default;
    // The reader the host registers before it parses the controls file; owned by the plug-in.
    virtual xml_parser::XMLHandler* getXMLHandler() = 0;
    // After the host parsed the file.
    virtual void postXMLParse() = 0;
    // Joystick activity as the core delivers it to agent::Input, joysticks by their assigned numbers;
    // main thread, during the frame's joystick poll. Empty by default.
    virtual void joystickButtonPressed(int /*joystick*/, int /*button*/) {}
    virtual void joystickButtonReleased(int /*joystick*/, int /*button*/) {}
    virtual void joystickAxisChanged(int /*joystick*/, int /*axis*/, float /*value*/) {}
    // After the joystick numbering changed.
    virtual void joysticksRemapped() {}
    // The controller ids the last controls file named, ascending.
    virtual std::vector<unsigned int> getControllerIds() = 0;
};

} // namespace plugin
} // namespace application
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::application::plugin::JoystickHandlerPlugin,
                    "quorvis::application::plugin::JoystickHandlerPlugin")
