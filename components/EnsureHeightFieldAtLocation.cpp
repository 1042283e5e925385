/*
 * Looks up the hull child by name in each update and requests height fields around its position,
 * keeping nothing from one frame to the next.
 */
#include "components/EnsureHeightFieldAtLocation.h"

#include "agent/AgentNode.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"

#include <iostream>

namespace quorvis
{
namespace components
{

QUORVIS_DEFINE_COMPONENT_FIELDS(EnsureHeightFieldAtLocation, agent::Component)

void EnsureHeightFieldAtLocation::initAccessors(EnsureHeightFieldAtLocation*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "hullName", &EnsureHeightFieldAtLocation::hullName);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(EnsureHeightFieldAtLocation);

void EnsureHeightFieldAtLocation::update()
{
    agent::AgentNode* agent = getAgentNode();
    // A null agent and an unknown name both end as a null hull, so the one test below covers them.
    // A hull added later is found by the next update.
    agent::AgentNode* hull = agent ? agent->getChild(hullName) : nullptr;
    if (!hull)
    {
        std::cerr << "Couldn't find " << hullName << " node" << std::endl;
        return;
    }
    terrain::TerrainManager::instance()->getHeightMapManager()->ensureDynamicHeightFieldsAroundLocation(
        hull->getPosition(), radius);
}

} // namespace components
} // namespace quorvis
