// The demo root as the host sets it up without a window: configuration, the demo terrain and its physics
// world, the physics-scene plug-in by its file, the start-up agent file. A dropped crate then comes to rest
// on the demo terrain's height fields; before the start-up file is applied nothing moves.
#include "agent/AgentNode.h"
#include "dis/DISInterface.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/application/Application.h"
#include "platform/application/PluginRoles.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/gmtl/VecOps.h"
#include "platform/timer/Timer.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLReader.h"

#include <osgDB/Registry>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{
namespace
{

const std::string root = std::string(QUORVIS_RUN_ROOT) + "/";

class DemoRoot : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(::chdir(root.c_str()), 0);
        utility::CoreConfiguration::setRootPath(root);
        utility::CoreConfiguration::setConfigFileName(root + "config.xml");
        osgDB::Registry::instance()->getDataFilePathList().push_front(root + "assets/data/");
    }

    void SetUp() override
    {
        timer::Timer::instance()->setFixedStep(1.0 / 60.0);
        app = application::Application::instance();
        terrain = terrain::TerrainManager::instance();
        xml_parser::XMLReader reader;
        reader.registerHandler(&app->getXMLHandler());
        reader.registerHandler(&dis::DISInterface::instance()->getXMLHandler());
        reader.registerHandler(&terrain->getXMLHandler());
        ASSERT_TRUE(reader.parse(root + "config.xml"));
        dt::DynamicTerrainManager::instance()->setSimManager(
            dis::DISInterface::instance()->isSoilServerMode());
        terrain->loadTerrains();
        terrain->loadStartDatabase();
        ASSERT_NE(terrain->getDynamicsWorld(), nullptr);
        // What the scene shows and picks: the terrain under the scene root.
        app->getSceneData()->addChild(terrain.get());
        application::PluginRoles roles(*app);
        ASSERT_EQ(roles.load({std::string(std::getenv("QUORVIS_BIN_DIR")) +
                              "/plugins/libquorvis_dynamics_scene_plugin.so"}),
                  1);
    }

    // Drops the crate at the bottom middle of the view and answers the heights of its body after each of
    // the frames.
    std::vector<double> dropAndRun(int frames)
    {
        app->runHeadlessFrame();
        app->dropFile(std::string(QUORVIS_TEST_MODELS) + "/Crate.dae", 512, 150);
        std::vector<double> heights;
        for (int i = 0; i < frames; ++i)
        {
            app->runHeadlessFrame();
            if (dynamics::DynamicsBody* body = crateBody())
            {
                gmtl::Matrix44d pose;
                body->getTransform(pose);
                heights.push_back(pose(2, 3));
            }
        }
        return heights;
    }
    dynamics::DynamicsBody* crateBody()
    {
        for (dynamics::DynamicsBody* body : terrain->getDynamicsWorld()->getBodies())
            if (body->getTargetName() == "crate")
                return body;
        return nullptr;
    }
    // The ground under the crate's place, from the demo terrain's loaded geometry.
    double groundUnderCrate()
    {
        gmtl::Matrix44d pose;
        crateBody()->getTransform(pose);
        gmtl::Vec3d point(pose(0, 3), pose(1, 3), pose(2, 3));
        EXPECT_TRUE(terrain->groundClamp(point, true, nullptr, true, false));
        return point[2];
    }

    application::Application* app = nullptr;
    osg::ref_ptr<terrain::TerrainManager> terrain;
};

TEST_F(DemoRoot, ADroppedCrateHangsWithoutTheStartUpFileAndComesToRestWithIt)
{
    std::vector<double> heights = dropAndRun(60);
    ASSERT_FALSE(heights.empty()) << "the crate was placed";
    EXPECT_EQ(heights.front(), heights.back()) << "nothing steps the world";
    const double ground = groundUnderCrate();
    EXPECT_GT(heights.front() - ground, 0.5) << "placed above the ground";

    std::ifstream agents(root + "startup_agents.xml");
    ASSERT_TRUE(agents);
    app->getAgentNode()->modifyWithXml(agents);
    heights.clear();
    for (int frame = 0; frame < 600; ++frame) // 10 s
    {
        app->runHeadlessFrame();
        gmtl::Matrix44d pose;
        crateBody()->getTransform(pose);
        heights.push_back(pose(2, 3));
    }
    // At rest within 300 frames (5 s): its centre half a metre above the ground, no longer moving.
    EXPECT_NEAR(heights[299], ground + 0.5, 0.05);
    EXPECT_NEAR(heights.back(), heights[299], 0.01);
    EXPECT_LT(gmtl::length(crateBody()->getVelocity()), 0.05f);
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
