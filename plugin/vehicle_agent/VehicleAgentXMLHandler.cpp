/*
 * Turns the parsed controls into named virtual inputs and keeps the application's joystick count
 * in step. setData gathers the controller ids of buttons and axes in one shared set, which
 * readController fills, and only then replaces controllerIds. The inputs go straight to the
 * agent::Input singleton as each element is read.
 */
#include "plugin/vehicle_agent/VehicleAgentXMLHandler.h"
#include "agent/Input.h"
#include "agent/VirtualInput.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"

QUORVIS_LOG_CATEGORY(controlsLog, "vehicle.agent");

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{

namespace
{
const std::string controlsPath = "/vehicleControls";
const std::string agentPath = controlsPath + "/ownship/agent";
const std::string buttonPath = controlsPath + "/ownship/button";
const std::string axisPath = controlsPath + "/ownship/axis";
} // namespace

VehicleAgentXMLHandler::VehicleAgentXMLHandler() : xml_parser::XMLHandler(controlsPath) {}

VehicleAgentXMLHandler::~VehicleAgentXMLHandler() = default;

void VehicleAgentXMLHandler::setData()
{
    getValue(agentPath, "name", agentName, 0);

    // A set drops repeated ids and sorts them, which gives controllerIds its ascending, distinct
    // order.
    std::set<unsigned int> ids;
    readButtons(ids);
    readAxes(ids);

    application::Application* application = application::Application::instance();
    // Must be worked out before controllerIds is overwritten, as it takes off what the previous
    // read added. With a count of 3, two old ids and the new ids 0, 1 and 4, others is 1 and the
    // new count 4. The lower bound of zero covers a count that was set smaller elsewhere.
    const int others = application->getNumJoysticks() - int(controllerIds.size());
    controllerIds.assign(ids.begin(), ids.end());
    application->setNumJoysticks(std::max(0, others) + int(controllerIds.size()));
}

// On false, `controller` keeps the value the caller passed in, which lets buttons inherit the
// previous number and axes keep their default.
bool VehicleAgentXMLHandler::readController(const std::string& path, int index, int& controller,
                                            std::set<unsigned int>& ids)
{
    int id = 0;
    if (!getValue(path, "controllerId", id, index))
        return false;
    if (id < 0)
    {
        QUORVIS_LOG(controlsLog, LEVEL_WARN,
                    path << "." << index << ".controllerId " << id << " names no joystick: ignored");
        return false;
    }
    controller = id;
    ids.insert(unsigned(id));
    return true;
}

void VehicleAgentXMLHandler::readButtons(std::set<unsigned int>& ids)
{
    agent::Input* input = agent::Input::instance();
    // Before the file names one, buttons have no joystick number.
    int currentController = -1;
    for (int i = 0; i < getTagCount(buttonPath); ++i)
    {
        agent::VirtualInput button;
        // A nameless button is skipped before its controller is read, so its id neither counts as
        // a joystick nor passes on to later buttons.
        if (!getValue(buttonPath, "name", button.name, i))
            continue;
        // The result is ignored on purpose of the carry-over: after a button with controller 1,
        // one without an id, or with a negative one, still uses 1.
        readController(buttonPath, i, currentController, ids);
        int buttonId = 0;
        if (getValue(buttonPath, "buttonId", buttonId, i))
            button.pos = input->createJoystickCode(currentController, buttonId);
        // A button without a buttonId is registered too, with its position left as constructed.
        input->addVirtualInput(button);
    }
}

void VehicleAgentXMLHandler::readAxes(std::set<unsigned int>& ids)
{
    for (int i = 0; i < getTagCount(axisPath); ++i)
    {
        agent::VirtualInput axis;
        if (!getValue(axisPath, "name", axis.name, i))
            continue;
        readController(axisPath, i, axis.joyNum, ids);
        getValue(axisPath, "axisId", axis.axis, i);
        int deadZonePercentage = 0;
        // The file gives whole percent, the input takes a fraction: 15 becomes 0.15.
        if (getValue(axisPath, "deadZonePercentage", deadZonePercentage, i))
            axis.dead = float(deadZonePercentage) * 0.01f;
        // Read for the format's sake; nothing here uses them.
        int toggleButtonId = 0;
        getValue(axisPath, "toggleButtonId", toggleButtonId, i);
        getValue(axisPath, "factor", axis.scale, i);
        float degreesOrDistancePerSecond = 0.0f;
        getValue(axisPath, "degreesOrDistancePerSecond", degreesOrDistancePerSecond, i);
        agent::Input::instance()->addVirtualInput(axis);
    }
}

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
