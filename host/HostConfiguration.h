// The host's own configuration section "/config/host": logging and what to load.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <array>
#include <string>
#include <vector>

namespace quorvis
{
namespace host
{

// <host logProperties="log.properties" logFile="quorvis.log" vehicleControls="controls.xml"
//       startupAgents="startup_agents.xml" digAction="2">
//   <plugin file="libquorvis_dynamics_scene_plugin.so"/> ...
//   <digModifier halfX="0.5" halfY="0.5" halfZ="0.25"/>
// </host>
// Paths relative to the root; plug-in files relative to the plug-in folder beside the program. digAction is
// what a mouse press in the 3D view does (0 nothing, 1 show the dig tool, 2 dig, 3 pour); the dig tool is a
// box of the given half extents (metres).
struct HostSettings
{
    std::string logProperties;
    std::string logFile;
    std::string vehicleControls;
    // Agent XML applied to the root agent once the plug-ins are loaded (it attaches the physics stepping).
    std::string startupAgents;
    std::vector<std::string> plugins;
    int digAction = 0;
    std::array<double, 3> digModifierHalfExtents{0.5, 0.5, 0.25};
};

class HostXMLHandler : public xml_parser::XMLHandler
{
public:
    explicit HostXMLHandler(HostSettings& settings);

protected:
    void setData() override;

private:
    HostSettings& settings;
};

} // namespace host
} // namespace quorvis
