// Shared set-up of the physics-scene tests: the application core, the terrain manager's Bullet world, a
// flat loaded terrain that picks and ground clamping hit, a physics height field under it (agent "Terrain"),
// the plug-in given the scene, and frames on a fixed timer step.
#pragma once

#include "agent/AgentNode.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/application/Application.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/timer/Timer.h"
#include "plugin/dynamics_scene/DynamicsScenePlugin.h"
#include "terrain/TerrainManager.h"

#include <osg/Geode>
#include <osg/Geometry>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{

// The models written by make_test_models.py and the demo models, by file name.
inline std::string testModel(const std::string& name)
{
    return std::string(QUORVIS_TEST_MODELS) + "/" + name;
}
inline std::string demoModel(const std::string& vehicle)
{
    return std::string(QUORVIS_DEMO_MODELS) + "/" + vehicle + "/" + vehicle + ".dae";
}

// A horizontal square of the given half size at height z, as the loaded terrain.
osg::ref_ptr<osg::Geode> makeGround(double half, double z);

class PhysicsScene : public ::testing::Test
{
protected:
    static constexpr double frameStep = 1.0 / 60.0;
    // Half size of the loaded terrain and of the physics height field.
    static constexpr double groundHalf = 200.0;

    void SetUp() override;
    void TearDown() override;

    // The ground at height z: drawn (picks, ground clamping, the terrain's own height fields) and, with
    // physics, as a height field body of the agent "FlatGround" under the root (collision group 2).
    void makeTerrain(double z, bool physics = true);
    // A frame of the core without drawing.
    void frames(int count);
    // Attaches a PhysicsUpdateComponent to the root, as the start-up agent file does.
    void attachPhysicsUpdate();
    // A box body of the given half size and mass at a world position, in the world, owned by a new agent
    // under the root with a RigidBodyComponent (and the named extra components).
    agent::AgentNode* addBoxAgent(const std::string& name, double z, float half, float mass,
                                  const std::vector<std::string>& components = {});
    // The child "PlacedModels" of the root, or null.
    agent::AgentNode* placedModels();
    // The camera at eye looking towards the direction (up +Z); takes effect with the next frame.
    void lookFrom(const osg::Vec3d& eye, const osg::Vec3d& direction);

    application::Application* app = nullptr;
    osg::ref_ptr<terrain::TerrainManager> terrain;
    dynamics::DynamicsWorld* world = nullptr;
    std::unique_ptr<DynamicsScenePlugin> plugin;
    agent::AgentNode* terrainAgent = nullptr;

private:
    osg::ref_ptr<osg::Geode> ground;
    std::vector<float> heights;
    std::unique_ptr<dynamics::DynamicsCollisionShape> page;
};

} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
