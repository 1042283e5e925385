// The vehicle-agent plug-in: reads the vehicle-controls file and builds the ownship and the parked van.
#pragma once

#include "platform/application/JoystickHandlerPlugin.h"
#include "plugin/vehicle_agent/VehicleAgentXMLHandler.h"

#include <QObject>

#include <osg/Node>
#include <osg/observer_ptr>
#include <osg/ref_ptr>

#include <string>

namespace quorvis
{
namespace agent
{
class AgentNode;
}

namespace plugin
{
namespace vehicle_agent
{

// The host registers getXMLHandler's reader, parses the controls file and then calls postXMLParse once,
// after the start terrain has made the physics world and the libraries of the vehicle's components (the
// components library, the physics-scene plug-in) are loaded. Main thread only. The loaded model is only
// watched: Qt deletes the plug-in object when it unloads the library at exit, after OSG's readers, whose
// nodes a last release would then reach, are gone; the agent tree keeps what is drawn.
class VehicleAgentPlugin : public QObject, public application::plugin::JoystickHandlerPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::application::plugin::JoystickHandlerPlugin")
    Q_INTERFACES(quorvis::application::plugin::JoystickHandlerPlugin)

public:
    VehicleAgentPlugin();
    ~VehicleAgentPlugin() override;

    xml_parser::XMLHandler* getXMLHandler() override { return &handler; }
    // Builds the vehicle the controls file named at the terrain's start location, 0.5 m above the ground
    // there, then the van; both join the application's root agent. Nothing without a physics world.
    void postXMLParse() override;
    std::vector<unsigned int> getControllerIds() override { return handler.getControllerIds(); }

    // Of the last build; the agent belongs to the agent tree.
    agent::AgentNode* getVehicleAgent() const { return vehicleAgent; }
    const std::string& getModelPath() const { return modelPath; }
    // Null once nothing but this plug-in would hold it.
    osg::ref_ptr<osg::Node> getModel() const { return model.get(); }

private:
    VehicleAgentXMLHandler handler;
    agent::AgentNode* vehicleAgent = nullptr;
    std::string modelPath;
    osg::observer_ptr<osg::Node> model;
};

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
