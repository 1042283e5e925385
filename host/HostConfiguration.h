// The host's own configuration section "/config/host": logging and what to load.
#pragma once

#include "xml_parser/XMLHandler.h"

#include <string>
#include <vector>

namespace quorvis
{
namespace host
{

// <host logProperties="log.properties" logFile="quorvis.log" vehicleControls="controls.xml"
//       startupAgents="startup_agents.xml">
//   <plugin file="libquorvis_dynamics_scene_plugin.so"/> ...
// </host>
// Paths relative to the root; plug-in files relative to the plug-in folder beside the program.
struct HostSettings
{
    std::string logProperties;
    std::string logFile;
    std::string vehicleControls;
    // Agent XML applied to the root agent once the plug-ins are loaded (it attaches the physics stepping).
    std::string startupAgents;
    std::vector<std::string> plugins;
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
