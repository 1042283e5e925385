/*
 * Decides after each physics step whether a body is stuck in the terrain and switches its dynamics
 * to match. onCollision() leaves its verdict in contactSeen, postPhysicsTick() turns that into
 * partiallySubmerged, and without a deep contact the agent's height against the ground decides
 * instead. bury() and unbury() are guarded by the buried flag, so they may be called on every
 * step.
 */
#include "plugin/dynamics_scene/BuryComponent.h"
#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsContactPoint.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"
#include "plugin/dynamics_scene/AgentBody.h"
#include "terrain/TerrainManager.h"

#include <algorithm>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_LOG_CATEGORY(buryLog, "dynamics.burycomponent");

QUORVIS_DEFINE_COMPONENT_FIELDS(BuryComponent, agent::Component)
QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(BuryComponent);

namespace
{

// Tested as a bit: a body type of 3 counts as terrain, a type of 4 does not.
constexpr int terrainBodyBit = 2;

} // namespace

void BuryComponent::initAccessors(BuryComponent*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "buriedAtDistanceThreshold", &BuryComponent::buriedAtDistanceThreshold);
    agent::addField(*_accessors, "partiallySubmerged", &BuryComponent::partiallySubmerged);
    agent::addField(*_accessors, "underTerrain", &BuryComponent::underTerrain);
}

bool BuryComponent::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::PRE_PHYSICS_TICK);
    events.push_back(agent::AgentEvent::POST_PHYSICS_TICK);
    return true;
}

void BuryComponent::prePhysicsTick()
{
    // Without this reset, one deep contact would keep the body partially submerged for good.
    contactSeen = false;
}

void BuryComponent::onCollision(agent::CollisionData& collision)
{
    agent::AgentNode* other = collision.agentA == getAgentNode() ? collision.agentB : collision.agentA;
    dynamics::DynamicsBody* otherBody = bodyOf(other);
    if (otherBody == nullptr || (otherBody->getBodyType() & terrainBodyBit) == 0)
        return;
    if (!exceedsBuryThreshold(collision))
        return;
    collision.collisionData->ignore();
    contactSeen = true;
}

// Finds the largest distance on the threshold's side of zero. With -0.1, distances of -0.05 and
// -0.3 give -0.3, which exceeds it, while -0.05 alone does not. The search starts at 0, so a
// manifold without points never exceeds the threshold, whatever its sign.
bool BuryComponent::exceedsBuryThreshold(const agent::CollisionData& collision) const
{
    const dynamics::DynamicsCollisionData& data = *collision.collisionData;
    const float threshold = buriedAtDistanceThreshold;
    float extreme = 0.0f;
    for (int i = 0; i < data.getNumContactPoints(); ++i)
    {
        const float distance = data.getContactPoint(i).distance;
        extreme = threshold < 0.0f ? std::min(extreme, distance) : std::max(extreme, distance);
    }
    return threshold < 0.0f ? extreme < threshold : extreme > threshold;
}

void BuryComponent::postPhysicsTick()
{
    const std::string& name = getAgentNode()->getName();
    if (contactSeen && !partiallySubmerged)
    {
        QUORVIS_LOG(buryLog, LEVEL_INFO, name << " now partially submerged");
        partiallySubmerged = true;
        bury();
    }
    else if (!contactSeen && partiallySubmerged)
    {
        QUORVIS_LOG(buryLog, LEVEL_INFO, name << " now not partially submerged");
        partiallySubmerged = false;
    }
    // Comes after the flag changes, so a body that has just lost its deep contact is checked
    // against the ground in the same step and can be released at once. While the contact lasts the
    // check is skipped, since it would unbury a body whose position is still above the ground.
    if (!partiallySubmerged)
        checkTerrain();
}

void BuryComponent::checkTerrain()
{
    const std::string& name = getAgentNode()->getName();
    if (isAboveTerrain())
    {
        QUORVIS_LOG(buryLog, LEVEL_DEBUG, name << " now above the terrain");
        unbury();
        underTerrain = false;
    }
    else
    {
        QUORVIS_LOG(buryLog, LEVEL_DEBUG, name << " now below the terrain");
        bury();
        underTerrain = true;
    }
}

bool BuryComponent::isAboveTerrain()
{
    const gmtl::Vec3d position = getAgentNode()->getPosition();
    gmtl::Vec3d ground = position;
    if (!terrain::TerrainManager::instance()->groundClamp(ground, true, nullptr, true, false))
        return true;
    // An agent exactly at ground height counts as below.
    return position[2] > ground[2];
}

void BuryComponent::bury()
{
    dynamics::DynamicsBody* body = bodyOf(getAgentNode());
    // A second pass would save the raised mass: 5 becomes 50, then 500, and unbury() would restore
    // 50. Without a body the flag stays false, so a later step tries again.
    if (buried || body == nullptr)
        return;
    body->setDamping(1.0f, 1.0f);
    body->setGravity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
    savedMass = body->getMass();
    body->setMass(savedMass * 10.0f);
    buried = true;
}

void BuryComponent::unbury()
{
    dynamics::DynamicsBody* body = bodyOf(getAgentNode());
    if (!buried || body == nullptr)
        return;
    body->setDamping(0.0f, 0.0f);
    if (dynamics::DynamicsWorld* world = terrain::TerrainManager::instance()->getDynamicsWorld())
        body->setGravity(world->getGravity());
    body->setMass(savedMass);
    buried = false;
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
