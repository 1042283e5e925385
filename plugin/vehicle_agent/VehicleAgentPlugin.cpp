/*
 * Puts the vehicle named in the controls file on the terrain, with the van beside it. The handler
 * has to be filled by the parser before postXMLParse runs, because the agent name is taken from
 * it. A VehicleBuilder that lives only for that call does the building, and its results are copied
 * into the members the getters answer from.
 */
#include "plugin/vehicle_agent/VehicleAgentPlugin.h"
#include "agent/AgentNode.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/dis_agent/DisAgent.h"
#include "platform/gmtl/Generate.h"
#include "plugin/vehicle_agent/VehicleBuilder.h"
#include "terrain/TerrainManager.h"

QUORVIS_LOG_CATEGORY(pluginLog, "vehicle.agent");

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{

namespace
{

// The library's components need the DIS-agent components: registered once, when the library loads.
__attribute__((constructor)) void registerDisAgentComponents()
{
    quorvis_dis_agent_init();
}

} // namespace

VehicleAgentPlugin::VehicleAgentPlugin() = default;

VehicleAgentPlugin::~VehicleAgentPlugin() = default;

void VehicleAgentPlugin::postXMLParse()
{
    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    dynamics::DynamicsWorld* world = terrain->getDynamicsWorld();
    if (!world)
    {
        QUORVIS_LOG(pluginLog, LEVEL_ERROR,
                    "No physics world (no start terrain loaded): " << handler.getAgentName()
                                                                   << " is not built");
        return;
    }
    gmtl::Vec3d start = terrain->getStartLocation();
    // The clamp changes the start point in place, and the lift comes after it: ground at 12.0
    // gives a start height of 12.5.
    terrain->groundClamp(start, true, nullptr, true, false);
    start[2] += 0.5;
    gmtl::Matrix44d placement;
    gmtl::setTrans(placement, start);

    VehicleBuilder builder(*world, *application::Application::instance()->getAgentNode());
    vehicleAgent = builder.buildVehicle(handler.getAgentName(), placement);
    modelPath = builder.getModelPath();
    model = builder.getModel();
    // A failed vehicle build leaves no van either.
    if (vehicleAgent)
        builder.buildVan();
}

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
