/*
 * Advances the physics world by the timer's frame step on each POST_PHYSICS_UPDATE. The world is
 * looked up anew on each event, so no pointer to it is kept and a world that appears later is
 * picked up.
 */
#include "plugin/dynamics_scene/PhysicsUpdateComponent.h"
#include "agent/ComponentFields.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/timer/Timer.h"
#include "terrain/TerrainManager.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_REGISTER_COMPONENT(PhysicsUpdateComponent);

bool PhysicsUpdateComponent::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::POST_PHYSICS_UPDATE);
    return true;
}

void PhysicsUpdateComponent::postPhysicsUpdate()
{
    if (dynamics::DynamicsWorld* world = terrain::TerrainManager::instance()->getDynamicsWorld())
        world->stepSimulation(timer::Timer::instance()->getDeltaTime());
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
