/*
 * Assembles a drivable vehicle from one folder: drawing model, physics and agent file.
 * buildVehicle reads and prepares the model, lets the world load the same file through a
 * VehicleBodyFunctor that moves the parts into agents, and then optimises what is left under the
 * vehicle's transform. The order matters, since each stage works on the result of the one before.
 * The path and model of the last build stay in the members for the caller.
 */
#include "plugin/vehicle_agent/VehicleBuilder.h"
#include "agent/AgentNode.h"
#include "agent/Component.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"
#include "plugin/vehicle_agent/VehicleBodyFunctor.h"
#include "sceneutils/ForceTextureFilter.h"
#include "sceneutils/IRPolyRemover.h"
#include "sceneutils/OptimizeBatches.h"
#include "sceneutils/ShaderGenerator.h"

#include <osgAnimation/BasicAnimationManager>
#include <osgDB/Options>
#include <osgDB/ReadFile>
#include <osgUtil/Simplifier>

#include <cfloat>
#include <fstream>

QUORVIS_LOG_CATEGORY(builderLog, "vehicle.agent");

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{

const std::string VehicleBuilder::modelsFolder = "assets/visualizers/models/physics/";
const std::string VehicleBuilder::agentFile = "vehicle_agent.xml";

VehicleBuilder::VehicleBuilder(dynamics::DynamicsWorld& world, agent::AgentNode& root)
    : world(world), root(root)
{
}

void VehicleBuilder::prepareModel(osg::Node& node)
{
    // A sample ratio of 1.0 sets no lower target for the number of primitives.
    osgUtil::Simplifier simplifier(1.0, FLT_MAX, 0.0);
    node.accept(simplifier);
    sceneutils::IRPolyRemover irPolygons;
    node.accept(irPolygons);
    sceneutils::ShaderGenerator::instance()->process(&node, false, true, true, true);
    sceneutils::ForceTextureFilter filter(osg::Texture::LINEAR_MIPMAP_LINEAR);
    node.accept(filter);
}

agent::AgentNode* VehicleBuilder::buildVehicle(const std::string& name, const gmtl::Matrix44d& placement)
{
    // The name selects one folder of the models folder, never a path out of it.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
    {
        QUORVIS_LOG(builderLog, LEVEL_ERROR,
                    "The vehicle name \"" << name << "\" is no folder of " << modelsFolder
                                          << ": nothing built");
        return nullptr;
    }
    const std::string folder = modelsFolder + name + "/";
    // The name is used twice: "Excavator" gives
    // assets/visualizers/models/physics/Excavator/Excavator.dae. The path is set before reading,
    // so it is known even when the read fails.
    modelPath = folder + name + ".dae";
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    // A callback in the options takes precedence over one set on the OSG registry, so this read
    // goes through the plain default reading.
    options->setReadFileCallback(new osgDB::ReadFileCallback);
    model = osgDB::readRefNodeFile(modelPath, options.get());
    if (!model)
    {
        QUORVIS_LOG(builderLog, LEVEL_FATAL, "Failed to open vehicle agent model file: " << modelPath);
        return nullptr;
    }
    // Done while the model is still whole; the functor later takes body transforms out of it, and
    // those would be missed.
    prepareModel(*model);

    auto* vehicle = new agent::AgentNode("VehicleAgent");
    osg::Group* top = model->asGroup();
    // Index 1 is the second child, hence the check for more than one. A child that is no transform
    // gives null as well.
    osg::Transform* vehicleTransform =
        top && top->getNumChildren() > 1 ? top->getChild(1)->asTransform() : nullptr;
    if (vehicleTransform)
        vehicle->setOsgTransform(vehicleTransform);
    else
        QUORVIS_LOG(builderLog, LEVEL_ERROR,
                    "The vehicle model "
                        << modelPath
                        << " has no transform as its second top node: the vehicle agent keeps "
                           "a transform of its own");

    VehicleBodyFunctor functor(*vehicle, model, modelPath);
    world.loadModel(modelPath, placement, &functor);

    sceneutils::OptimizeBatches optimizer;
    // Has to precede process: nodes named after bodies and joints must survive the merging under
    // their own names.
    optimizer.preserveNames(functor.getNames());
    optimizer.process(vehicle->getOsgTransform().get());

    // The manager sits on the model's root, which is not what joins the agent tree; on the
    // vehicle's transform it is reached by the update traversal.
    if (auto* animation = dynamic_cast<osgAnimation::BasicAnimationManager*>(model->getUpdateCallback()))
        vehicle->getOsgTransform()->setUpdateCallback(animation);

    std::ifstream components(folder + "agent.xml");
    // Applied once the body agents and joint components exist, so the file works on the complete
    // physics build.
    if (components)
        vehicle->modifyWithXml(components);
    else
        QUORVIS_LOG(builderLog, LEVEL_WARN,
                    "No agent file " << folder << "agent.xml: the vehicle keeps its bare physics build");

    root.addChild(vehicle);
    // The reloader is attached before the file is written, so the written agent includes it.
    attachReloader(*vehicle, folder);
    writeAgentFile(*vehicle);
    return vehicle;
}

void VehicleBuilder::attachReloader(agent::AgentNode& vehicle, const std::string& folder)
{
    agent::Component* reloader = vehicle.getOrAddComponent("XmlReloader", "XmlReloader");
    if (!reloader)
    {
        QUORVIS_LOG(builderLog, LEVEL_ERROR,
                    "No component class XmlReloader (is the components library loaded?): "
                        << vehicle.getName() << " is not reloadable");
        return;
    }
    reloader->setValue("modelDirectory", folder);
}

void VehicleBuilder::writeAgentFile(agent::AgentNode& vehicle)
{
    std::ofstream out(agentFile, std::ios::trunc);
    if (out)
        vehicle.createXml(out);
    // Tested again after writing, so one message covers both a file that did not open and a write
    // that failed.
    if (!out)
        QUORVIS_LOG(builderLog, LEVEL_ERROR, "Cannot write the vehicle's agent file " << agentFile);
}

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
