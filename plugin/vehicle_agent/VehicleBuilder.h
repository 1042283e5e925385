// Builds the ownship from its model folder and the parked van, in a physics world under a root agent.
#pragma once

#include "platform/gmtl/Matrix.h"

#include <osg/Node>
#include <osg/ref_ptr>

#include <string>

namespace quorvis
{
namespace agent
{
class AgentNode;
}
namespace dynamics
{
class DynamicsWorld;
}

namespace plugin
{
namespace vehicle_agent
{

// Paths are relative to the working directory, which the host makes the application root.
class VehicleBuilder
{
public:
    // The folder holding one folder per vehicle: <name>/<name>.dae and <name>/agent.xml.
    static const std::string modelsFolder;
    // The agent file the finished vehicle is written to, rewritten by every build.
    static const std::string agentFile;
    static const std::string vanModel;

    // Neither is owned; both must outlive the build.
    VehicleBuilder(dynamics::DynamicsWorld& world, agent::AgentNode& root);

    // The vehicle `name` at `placement`: the model is read and prepared for drawing, its bodies and joints
    // enter the world as the agent "VehicleAgent" (see VehicleBodyFunctor), the batches are optimised, the
    // model's animation manager drives the agent, the folder's agent file adds the components, the agent
    // joins the root with an "XmlReloader" of the folder and is written to agentFile. Null, with a FATAL
    // line, when the model cannot be read, and with an ERROR for a name that is no single folder name (a
    // separator, "." or ".."); a missing agent file leaves the bare physics build.
    agent::AgentNode* buildVehicle(const std::string& name, const gmtl::Matrix44d& placement);
    // The van as a fixed obstacle under the root: static, two boxes in collision group 8, at (-33, -30, 0.2)
    // turned -22.5 degrees about Z, with height fields kept around it.
    agent::AgentNode* buildVan();

    // Of the last buildVehicle.
    const std::string& getModelPath() const { return modelPath; }
    osg::ref_ptr<osg::Node> getModel() const { return model; }

    // The preparation for drawing: simplification, hidden infrared polygons, generated shaders and
    // trilinear texture filtering.
    static void prepareModel(osg::Node& node);

private:
    void attachReloader(agent::AgentNode& vehicle, const std::string& folder);
    void writeAgentFile(agent::AgentNode& vehicle);

    dynamics::DynamicsWorld& world;
    agent::AgentNode& root;
    std::string modelPath;
    osg::ref_ptr<osg::Node> model;
};

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
