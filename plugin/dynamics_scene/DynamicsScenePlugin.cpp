/*
 * Connects the physics world to the agent tree and to the frame loop. setScene() has to run first,
 * as it fetches the world that the contact and step callbacks, the debug node and the placing of
 * models depend on. The form's slots just store values: frameUpdate() carries new damping to
 * bodies already placed, while a drop reads the settings when it is loaded. Dropped files wait in
 * a mutex-guarded queue until postFrameUpdate() takes them.
 */
#include "plugin/dynamics_scene/DynamicsScenePlugin.h"
#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/PhysicsObjects.h"
#include "agent/RigidBodyComponent.h"
#include "agent/SceneGraphModifierComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "plugin/dynamics_scene/BoneUtility.h"
#include "plugin/dynamics_scene/DynamicsDebugNode.h"
#include "sceneutils/ShaderGenerator.h"
#include "terrain/TerrainManager.h"

#include <algorithm>
#include <iostream>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_LOG_CATEGORY(pluginLog, "dynamics_scene_plugin");

namespace
{

// Finds the agent through the rigid-body component stored as the body's user data; a body without
// one, or with other user data, gives null.
agent::AgentNode* agentOf(dynamics::DynamicsBody* body)
{
    if (body == nullptr)
        return nullptr;
    auto* component = dynamic_cast<agent::RigidBodyComponent*>(body->getUserData());
    return component ? component->getAgentNode() : nullptr;
}

agent::AgentNode* rootAgent()
{
    return application::Application::instance()->getAgentNode();
}

} // namespace

DynamicsScenePlugin::DynamicsScenePlugin() = default;

DynamicsScenePlugin::~DynamicsScenePlugin()
{
    // The world lives as long as the terrain publishes it.
    if (dynamicsWorld && agent::AgentNode::dynamicsWorld == dynamicsWorld)
    {
        dynamicsWorld->setCollisionHandler(nullptr);
        dynamicsWorld->setDynamicsUpdateHandler(nullptr);
    }
    // These pointers also sit in placedBodies, so that list must not be followed from here on.
    for (dynamics::DynamicsBody* body : orphanBodies)
        agent::destroyBody(body);
}

void DynamicsScenePlugin::setScene(osg::ref_ptr<osg::Group> root)
{
    dynamicsWorld = terrain::TerrainManager::instance()->getDynamicsWorld();
    if (dynamicsWorld)
    {
        dynamicsWorld->setCollisionHandler(this);
        dynamicsWorld->setDynamicsUpdateHandler(this);
    }
    sceneRoot = root;
    application::Application::instance()->addDropFileHandler(this);
    if (!dynamicsWorld)
    {
        QUORVIS_LOG(
            pluginLog, LEVEL_WARN,
            "No physics world when the scene was set: physics callbacks, debug drawing and placed models "
            "are off");
        // sceneGraphModifier stays null on this path. addObject() checks the world before it uses
        // the modifier, so the two must go on being set together.
        return;
    }
    const gmtl::Vec3d& start = terrain::TerrainManager::instance()->getStartLocation();
    osg::ref_ptr<DynamicsDebugNode> node =
        new DynamicsDebugNode(dynamicsWorld, osg::Vec3f(float(start[0]), float(start[1]), float(start[2])));
    // Debug bits chosen before there was a node were kept in debugDrawMode and take effect here.
    node->setDebugMode(debugDrawMode);
    node->setNodeMask(1);
    sceneutils::ShaderGenerator::instance()->process(node.get(), false, false, true, true);
    root->addChild(node.get());
    debugNode = node;
    sceneGraphModifier = new agent::SceneGraphModifierComponent;
    rootAgent()->addComponent(sceneGraphModifier);
}

// The local reference ends on return, so the pointer is good only as long as the scene keeps the
// node.
DynamicsDebugNode* DynamicsScenePlugin::getDebugNode() const
{
    osg::ref_ptr<DynamicsDebugNode> node;
    return debugNode.lock(node) ? node.get() : nullptr;
}

void DynamicsScenePlugin::frameUpdate()
{
    DynamicsDebugNode* node = getDebugNode();
    if (dynamicsWorld && node)
    {
        const gmtl::Vec3d origin = dynamicsWorld->getOrigin();
        node->setPosition(osg::Vec3f(float(origin[0]), float(origin[1]), float(origin[2])));
    }
    BoneUtility::stepHeadRotation();
    // Several changes between two frames cost one pass over the bodies.
    if (dampingChanged)
    {
        dampingChanged = false;
        applyDamping();
    }
}

void DynamicsScenePlugin::applyDamping()
{
    // Must come first: a body whose agent was destroyed would be a dangling pointer in the loop
    // below.
    prunePlacedBodies();
    std::cerr << "Update " << placedBodies.size() << " bodies\n";
    for (dynamics::DynamicsBody* body : placedBodies)
        body->setDamping(linearDamping, angularDamping);
}

void DynamicsScenePlugin::prunePlacedBodies()
{
    if (!dynamicsWorld)
    {
        placedBodies.clear();
        return;
    }
    // Compares addresses only and never follows a stored pointer, which may already be dead. The
    // survivors keep their order: A, B, C without B becomes A, C.
    const std::set<dynamics::DynamicsBody*>& living = dynamicsWorld->getBodies();
    placedBodies.erase(std::remove_if(placedBodies.begin(), placedBodies.end(),
                                      [&living](dynamics::DynamicsBody* body)
                                      { return !living.count(body); }),
                       placedBodies.end());
}

void DynamicsScenePlugin::postFrameUpdate()
{
    std::list<DroppedFile> drops;
    {
        // The lock covers just the swap, so threads that queue files don't wait for a model to
        // load. A file queued during the loading is picked up on the next frame.
        std::lock_guard<std::mutex> lock(dropQueueMutex);
        drops.swap(dropQueue);
    }
    for (const DroppedFile& drop : drops)
        loadDroppedFile(drop.path, drop.x, drop.y);
}

void DynamicsScenePlugin::queueDroppedFile(const std::string& path, int x, int y)
{
    std::lock_guard<std::mutex> lock(dropQueueMutex);
    dropQueue.push_back({path, x, y});
}

void DynamicsScenePlugin::setDebugDrawMode(int bits, int on)
{
    // Touches only the given bits: with mode 5, switching bit 1 off gives 4 and switching bit 2 on
    // gives 7. The result is stored even when there is no debug node yet.
    if (on > 0)
        debugDrawMode |= bits;
    else
        debugDrawMode &= ~bits;
    if (DynamicsDebugNode* node = getDebugNode())
        node->setDebugMode(debugDrawMode);
}

void DynamicsScenePlugin::on_objectCountX_valueChanged(int count)
{
    // Read when a drop is loaded, so models already placed don't change. A count below 1 on any
    // axis places nothing.
    objectCountX = count;
}

void DynamicsScenePlugin::on_objectCountY_valueChanged(int count)
{
    objectCountY = count;
}

void DynamicsScenePlugin::on_objectCountZ_valueChanged(int count)
{
    objectCountZ = count;
}

void DynamicsScenePlugin::on_clampModelCheckBox_stateChanged(int state)
{
    // Qt reports 0 for unchecked, 1 for partially checked and 2 for checked, so both non-zero
    // states switch clamping on.
    clampModels = state > 0;
}

void DynamicsScenePlugin::on_linearDamping_valueChanged(double damping)
{
    linearDamping = float(damping);
    dampingChanged = true;
}

void DynamicsScenePlugin::on_angularDamping_valueChanged(double damping)
{
    angularDamping = float(damping);
    dampingChanged = true;
}

void DynamicsScenePlugin::on_throwSpeedInput_valueChanged(int speed)
{
    // Has an effect only on drops loaded while clamping is off; clamped models start at rest.
    throwSpeed = float(speed);
}

bool DynamicsScenePlugin::acceptsCollision(dynamics::DynamicsBody*, dynamics::DynamicsBody*)
{
    return true;
}

void DynamicsScenePlugin::handleCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                                          dynamics::DynamicsCollisionData& data)
{
    agent::AgentNode* agentA = agentOf(a);
    if (agentA == nullptr)
        return;
    // Both agents get the same record, agentA first, so a change agentA makes to the collision
    // data is visible to agentB. The record is a local and must not be kept after the call. agentB
    // may be null in it.
    agent::CollisionData record;
    record.valid = true;
    record.agentB = agentOf(b);
    record.agentA = agentA;
    record.collisionData = &data;
    agentA->onCollision(record);
    if (record.agentB)
        record.agentB->onCollision(record);
}

void DynamicsScenePlugin::preTick(float)
{
    rootAgent()->sendEvent(agent::AgentEvent::PRE_PHYSICS_TICK);
}

void DynamicsScenePlugin::postTick(float)
{
    rootAgent()->sendEvent(agent::AgentEvent::POST_PHYSICS_TICK);
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
