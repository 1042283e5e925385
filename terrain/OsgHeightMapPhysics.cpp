// The height-map manager's physics: the terrain's height-field body, its "Terrain" agent and the
// low-resolution fields around moving bodies.
#include "terrain/OsgHeightMapManager.h"

#include "agent/AgentNode.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"
#include "platform/dt/HeightSampler.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/TerrainManager.h"

#include <algorithm>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(heightPhysicsCategory, "terrain.osgheightmap");

namespace
{
constexpr int TERRAIN_GROUP = 2;
constexpr int TERRAIN_MASK = 65535;
constexpr float TERRAIN_FRICTION = 0.8f;
// Posts a side of a low-resolution field.
constexpr uint32_t LOW_RES_POSTS = 4;
} // namespace

// A non-null pointer proves nothing here, because the body dies with an agent that other code can
// delete. Stale state is emptied first, then the same call goes on to build a new body.
bool OsgHeightMapManager::ensureBody()
{
    if (heightFieldBody && !bodyAlive())
    {
        // Someone deleted the "Terrain" agent and with it the body: its shapes are ours to drop.
        for (const auto& entry : heightMaps)
            if (auto* page = dynamic_cast<OsgHeightMap*>(entry.second))
                page->forgetDynamics();
        // There is no deletePage here, unlike in removeLowResDynamicHeightField, as the body that
        // held these shapes is already gone. They are deleted while their samples still exist,
        // since the samples go with the map entries in the clear that follows.
        for (auto& entry : lowResHeightFields)
            delete entry.second.shape;
        lowResHeightFields.clear();
        heightFieldBody = nullptr;
        terrainAgent = nullptr;
    }
    return heightFieldBody || initializeBody();
}

// Expects heightFieldBody to be non-null; ensureBody, clearPhysics and
// clearLowResDynamicHeightField test that first. terrainAgent may point at a deleted agent, so it
// is compared with the child found by name under root and dereferenced only once the two match.
bool OsgHeightMapManager::bodyAlive() const
{
    agent::AgentNode* root = agent::AgentNode::getAgentNode("root");
    if (!root || !terrainAgent || root->getChild("Terrain") != terrainAgent)
        return false;
    agent::RigidBodyComponent* component = terrainAgent->getRigidBody();
    return component && component->getBody() == heightFieldBody->asBody();
}

bool OsgHeightMapManager::initializeBody()
{
    dynamics::DynamicsWorld* world = TerrainManager::instance()->getDynamicsWorld();
    agent::AgentNode* root = agent::AgentNode::getAgentNode("root");
    if (!world || !root)
    {
        const std::string reason = !world && !root ? "no physics world and no agent named root"
                                   : world         ? "no agent named root"
                                                   : "no physics world";
        // Each failed attempt comes through here, perhaps one per page around a moving body, so a
        // reason is logged only when it differs from the last. Success empties the string, so a
        // later failure is reported again.
        if (reason != physicsWarning)
            QUORVIS_LOG(heightPhysicsCategory, LEVEL_WARN, "Terrain pages have no physics: " << reason);
        physicsWarning = reason;
        return false;
    }
    heightFieldBody = world->createHeightField();
    if (!heightFieldBody)
        return false;
    dynamics::DynamicsBody* body = heightFieldBody->asBody();
    world->addBody(body, TERRAIN_GROUP, TERRAIN_MASK);
    body->setFriction(TERRAIN_FRICTION);
    // The child name must match the one bodyAlive looks up, or the next ensureBody would take the
    // body for dead and start over.
    terrainAgent = root->getOrAddChild("Terrain");
    // The component owns the body from here on: it takes it out of the world and deletes it.
    auto* component = dynamic_cast<agent::RigidBodyComponent*>(
        terrainAgent->getOrAddComponent("RigidBodyComponent", "RigidBodyComponent"));
    component->setBody(body);
    physicsWarning.clear();
    return true;
}

void OsgHeightMapManager::clearPhysics()
{
    // Fields go first, while the agent and body pointers are still set, because taking a shape off
    // the body needs both.
    clearLowResDynamicHeightField();
    if (!heightFieldBody)
        return;
    const bool alive = bodyAlive();
    for (const auto& entry : heightMaps)
        if (auto* page = dynamic_cast<OsgHeightMap*>(entry.second))
        {
            if (alive)
                page->releaseDynamics();
            else
                page->forgetDynamics();
        }
    // Deleting the agent deletes its components; the body's leaves the world and deletes the body.
    if (alive)
        delete terrainAgent;
    terrainAgent = nullptr;
    heightFieldBody = nullptr;
}

void OsgHeightMapManager::ensureDynamicHeightFieldsAroundLocation(const gmtl::Vec3d& location, float radius)
{
    const dt::DynamicTerrainPageIndex centre = toDynamicTerrainPageIndex(location);
    // Whole page breadths within the radius, rounded down: radius 25 with a breadth of 10 gives 2,
    // so five indices on that axis, from centre.x - 2 to centre.x + 2. A radius below one breadth
    // gives 0 and leaves the location's own index. The pages covered form a rectangle, not a
    // circle.
    const int nx = int(radius / pageBreadth[0]);
    const int ny = int(radius / pageBreadth[1]);
    for (int x = centre.x - nx; x <= centre.x + nx; ++x)
        for (int y = centre.y - ny; y <= centre.y + ny; ++y)
            addLowResDynamicHeightField(dt::DynamicTerrainPageIndex(x, y));
}

void OsgHeightMapManager::addLowResDynamicHeightField(const dt::DynamicTerrainPageIndex& index)
{
    // Has to come before the tests below: on finding a dead body it makes the pages forget their
    // shapes and empties the field map, and the tests must see that state.
    if (!ensureBody())
        return;
    // A page is the ground only with a shape of its own: loaded while terrain dynamics are off (or before
    // clearPhysics) it has none, and the field must hold the ground there.
    const auto* page = dynamic_cast<const OsgHeightMap*>(getHeightMap(index));
    if ((page && page->getDynamicsHeightFieldShape()) || lowResHeightFields.count(index))
        return;
    QUORVIS_LOG(heightPhysicsCategory, LEVEL_INFO,
                "Adding low res heightfield to " << index.x << ", " << index.y);
    LowResField field;
    // On the heap because the shape keeps reading these posts in place. Moving the field into the
    // map later moves just the pointer, so the address given to addPage stays valid.
    field.samples = std::make_unique<utility::Grid2d<float>>(LOW_RES_POSTS, LOW_RES_POSTS);
    getHeightSampler()->sampleHeights(index, *field.samples);
    const auto range =
        std::minmax_element(field.samples->getValues().begin(), field.samples->getValues().end());
    field.shape = heightFieldBody->addPage(field.samples.get(), toTerrainLocal(index),
                                           gmtl::Vec2f(pageBreadth[0], pageBreadth[1]),
                                           gmtl::Vec2i(int(LOW_RES_POSTS), int(LOW_RES_POSTS)),
                                           field.samples->getData(), *range.first, *range.second);
    // When addPage returns null nothing is stored and the samples are freed on return, so a later
    // call for this index tries again.
    if (field.shape)
        lowResHeightFields[index] = std::move(field);
}

void OsgHeightMapManager::removeLowResDynamicHeightField(const dt::DynamicTerrainPageIndex& index)
{
    auto found = lowResHeightFields.find(index);
    if (found == lowResHeightFields.end())
        return;
    QUORVIS_LOG(heightPhysicsCategory, LEVEL_INFO, "Removing " << index.x << ", " << index.y);
    // The order matters: the body lets go of the shape, the shape is deleted, and erase then frees
    // the samples it was reading.
    if (heightFieldBody)
        heightFieldBody->deletePage(found->second.shape);
    delete found->second.shape;
    lowResHeightFields.erase(found);
}

void OsgHeightMapManager::clearLowResDynamicHeightField()
{
    const bool alive = heightFieldBody && bodyAlive();
    for (auto& entry : lowResHeightFields)
    {
        QUORVIS_LOG(heightPhysicsCategory, LEVEL_INFO, "Removing " << entry.first.x << ", " << entry.first.y);
        if (alive)
            heightFieldBody->deletePage(entry.second.shape);
        delete entry.second.shape;
    }
    lowResHeightFields.clear();
}

std::vector<dt::DynamicTerrainPageIndex> OsgHeightMapManager::getLowResDynamicHeightFieldIndices() const
{
    std::vector<dt::DynamicTerrainPageIndex> indices;
    for (const auto& entry : lowResHeightFields)
        indices.push_back(entry.first);
    return indices;
}

dynamics::DynamicsCollisionShape*
OsgHeightMapManager::getLowResDynamicHeightField(const dt::DynamicTerrainPageIndex& index) const
{
    auto found = lowResHeightFields.find(index);
    return found == lowResHeightFields.end() ? nullptr : found->second.shape;
}

} // namespace terrain
} // namespace quorvis
