// The plug-in in a process that never made a physics world: a warning, no physics callbacks or debug
// node, drops still queued and loaded but nothing placed.
#include "agent/AgentNode.h"
#include "agent/Component.h"
#include "logging/testing/LogCapture.h"
#include "platform/application/Application.h"
#include "plugin/dynamics_scene/DynamicsScenePlugin.h"
#include "terrain/TerrainManager.h"

#include <osg/Shape>
#include <osg/ShapeDrawable>
#include <osgDB/WriteFile>

#include <gtest/gtest.h>

#include <filesystem>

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

using logging::testing::LogCapture;

// The plug-in is taken through setting a scene, changing the debug mode and receiving a dropped
// model while there is no dynamics world, and is judged by the log, the agent tree and its list of
// placed bodies.
TEST(NoWorld, TheSceneIsSetWithAWarningAndDropsPlaceNothing)
{
    // The terrain manager is shared by the whole process, so a test that made a world earlier
    // would void this one; it stops here in that case.
    ASSERT_EQ(terrain::TerrainManager::instance()->getDynamicsWorld(), nullptr);
    application::Application* app = application::Application::instance();
    osg::ref_ptr<osg::Geode> ground = new osg::Geode;
    // Centred at z = -1 and 2 thick, the box has its top at z = 0.
    ground->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, -1), 400, 400, 2)));
    app->getSceneData()->addChild(ground.get());
    const std::string model = (std::filesystem::temp_directory_path() / "quorvis_no_world_box.osgt").string();
    // The ground also serves as the model to drop, so no data file is needed.
    ASSERT_TRUE(osgDB::writeNodeFile(*ground, model));

    // Capturing starts before the plug-in exists, so that the warning from setScene is caught.
    LogCapture log({"dynamics_scene_plugin"}, logging::LEVEL_INFO);
    {
        DynamicsScenePlugin plugin;
        app->addFrameUpdatePlugin(&plugin);
        plugin.setScene(app->getSceneData());
        EXPECT_TRUE(log.contains(logging::LEVEL_WARN, "No physics world"));
        EXPECT_EQ(plugin.getDebugNode(), nullptr);
        int components = 0;
        app->getAgentNode()->visitComponents([&components](agent::Component*) { ++components; });
        EXPECT_EQ(components, 0) << "no scene-graph modifier";
        // The mode is kept and read back although there is no debug node.
        plugin.setDebugDrawMode(4, 1);
        EXPECT_EQ(plugin.getDebugDrawMode(), 4);

        app->runHeadlessFrame();
        app->dropFile(model, 512, 100);
        app->runHeadlessFrame();
        app->runHeadlessFrame();
        // Without this check the two below would also pass if the drop had never been handled.
        EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "bottom.z = ")) << "the drop was loaded";
        EXPECT_EQ(app->getAgentNode()->getChild("PlacedModels"), nullptr);
        EXPECT_TRUE(plugin.getPlacedBodies().empty());
        // The application was given the address of a local plug-in, so it is ended inside the
        // block, while that object still lives.
        application::Application::kill();
    }
    std::filesystem::remove(model);
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
