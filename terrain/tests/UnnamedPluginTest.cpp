// A terrain-reasoning plug-in without a name, which cannot initialise: it stays active.
#include "logging/testing/LogCapture.h"
#include "terrain/TerrainManager.h"
#include "terrain/tests/plugins/ProbeTerrainPlugin.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

TEST(UnnamedPluginTest, IsInitialisedWithTheBareFileNameAndStaysActiveWhenThatFails)
{
    // This plug-in has its own test here because its empty name shows up in everything the manager
    // derives from a name.
    TerrainManager* terrain = TerrainManager::instance();
    logging::testing::LogCapture log({"terrain"});
    terrain->addPlugins({"../plugins/terrain_probe_plugin_unnamed"});
    auto* unnamed = dynamic_cast<ProbeTerrainPlugin*>(terrain->getActiveTerrainReasoningPlugin());
    ASSERT_NE(unnamed, nullptr);
    // The settings path is built around the plug-in's name, so an empty name leaves just the
    // folder and the extension. The log texts below end in a space for the same reason.
    EXPECT_EQ(unnamed->getInits(), std::vector<std::string>{"plugins/.xml"});
    EXPECT_EQ(log.messages("terrain", logging::LEVEL_INFO),
              std::vector<std::string>{"Terrain Manager Loaded "});
    EXPECT_EQ(log.messages("terrain", logging::LEVEL_ERROR), std::vector<std::string>{"Error initializing "});
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
