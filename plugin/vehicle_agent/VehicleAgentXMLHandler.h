// Reads a vehicle-controls file: the vehicle to build and the joystick buttons and axes named as inputs.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <set>
#include <string>
#include <vector>

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{

// <vehicleControls>
//   <ownship>
//     <agent name="Excavator"/>
//     <button name="fire" controllerId="1" buttonId="0"/>
//     <axis name="left_throttle" controllerId="0" axisId="1" deadZonePercentage="15" factor="-1"/>
//   </ownship>
// </vehicleControls>
// Each button and axis with a name becomes an agent::VirtualInput. A button without "controllerId" takes the
// number of the previous button that had one (-1, "joystick button <b>", before any); an axis without it has
// no joystick. The application's joystick count holds this handler's distinct controller ids once: a later
// read replaces its earlier contribution instead of adding to it.
class VehicleAgentXMLHandler : public xml_parser::XMLHandler
{
public:
    VehicleAgentXMLHandler();
    ~VehicleAgentXMLHandler() override;

    // The "name" of the first ownship agent read; empty until a file named one.
    const std::string& getAgentName() const { return agentName; }
    // The distinct controller ids of the last file read, ascending.
    const std::vector<unsigned int>& getControllerIds() const { return controllerIds; }

protected:
    void setData() override;

private:
    // Each adds the controller ids its elements name to `ids`.
    void readButtons(std::set<unsigned int>& ids);
    void readAxes(std::set<unsigned int>& ids);
    // A named controller joins the ids; a negative one names no joystick and is refused with a WARN.
    bool readController(const std::string& path, int index, int& controller, std::set<unsigned int>& ids);

    std::string agentName;
    std::vector<unsigned int> controllerIds;
};

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
