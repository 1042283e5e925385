/*
 * Asks for terrain height fields around the agent's world position on each POST_UPDATE. The
 * request goes through one handler shared by all instances, which starts as a call to the
 * terrain's height-map manager, so replacing or emptying it changes what every such component does
 * from its next update on.
 */
#include "plugin/dynamics_scene/EnsureHeightFieldAroundRigidBody.h"
#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_REGISTER_COMPONENT(EnsureHeightFieldAroundRigidBody);

namespace
{

void keepHeightFields(const gmtl::Vec3d& location, float radius)
{
    terrain::TerrainManager::instance()->getHeightMapManager()->ensureDynamicHeightFieldsAroundLocation(
        location, radius);
}

} // namespace

EnsureHeightFieldAroundRigidBody::Request EnsureHeightFieldAroundRigidBody::request = keepHeightFields;

bool EnsureHeightFieldAroundRigidBody::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::POST_UPDATE);
    return true;
}

void EnsureHeightFieldAroundRigidBody::postUpdate()
{
    // The handler is tested because calling an empty std::function throws; without an agent there
    // is no position to ask for.
    if (request && getAgentNode())
        request(getAgentNode()->getWorldPosition(), radius);
}

EnsureHeightFieldAroundRigidBody::Request EnsureHeightFieldAroundRigidBody::defaultRequestHandler()
{
    return keepHeightFields;
}

void EnsureHeightFieldAroundRigidBody::setRequestHandler(Request handler)
{
    request = std::move(handler);
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
