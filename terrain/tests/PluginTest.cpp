// Terrain-reasoning plug-ins loaded through Qt's plug-in loader: which one is active and initialised, and
// what it is asked and told. The tests run in this order on the one process-wide terrain manager.
#include "logging/testing/LogCapture.h"
#include "platform/dt/tests/BoxTool.h"
#include "terrain/tests/HeightFixture.h"
#include "terrain/tests/plugins/ProbeTerrainPlugin.h"
#include "utils/PluginUtility.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

// Plug-ins sit in bin/plugins, the test program in bin/tests.
const std::string probeA = "../plugins/terrain_probe_plugin_a";
const std::string probeB = "../plugins/terrain_probe_plugin_b";
// Height of the flat ground loaded before each test. It differs from the 7.25 that the probe
// answers, so a clamped height tells which of the two supplied it.
constexpr double GROUND = 1.5;

// Gives null both for a null plug-in and for one that is not a probe, so callers assert on the
// result before using it.
ProbeTerrainPlugin* probe(plugin::TerrainReasoningPlugin* plugin)
{
    return dynamic_cast<ProbeTerrainPlugin*>(plugin);
}

/// The plug-in of a file; Qt answers the same object for a file already loaded.
ProbeTerrainPlugin* pluginOf(const std::string& file)
{
    // An empty result means the file gave no plug-in; it becomes null here, because front() on an
    // empty list is undefined.
    const auto plugins = utility::loadPlugins<plugin::TerrainReasoningPlugin>({file});
    return plugins.empty() ? nullptr : probe(plugins.front());
}

// Loads flat ground before each test but adds no plug-ins. The clamping and digging tests use the
// active plug-in left by the test that adds both probes, so they depend on that one having run
// first.
class PluginTest : public HeightTest
{
protected:
    void SetUp() override
    {
        HeightTest::SetUp();
        load(makeFlat(50.0, GROUND));
    }
};

TEST_F(PluginTest, AnEmptyListLoadsNothingAndSaysSo)
{
    logging::testing::LogCapture log({"plugin", "terrain"});
    terrain->addPlugins({});
    EXPECT_EQ(terrain->getActiveTerrainReasoningPlugin(), nullptr);
    const auto lines = log.all();
    // An assertion that stops the test, since the lines are indexed right below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].category, "plugin");
    EXPECT_EQ(lines[0].level, logging::LEVEL_DEBUG);
    EXPECT_EQ(lines[0].message, "Attempting to load 0 plugin files.");
    EXPECT_EQ(lines[1].category, "terrain");
    EXPECT_EQ(lines[1].level, logging::LEVEL_INFO);
    EXPECT_EQ(lines[1].message, "Could not load the terrain plugins");
}

TEST_F(PluginTest, TheFirstOfTwoIsActiveAndAloneInitialised)
{
    logging::testing::LogCapture log({"terrain"});
    terrain->addPlugins({probeA, probeB});
    // The probes are fetched after addPlugins(), so these are the objects the manager already
    // holds and the active plug-in can be compared by address.
    ProbeTerrainPlugin* a = pluginOf(probeA);
    ProbeTerrainPlugin* b = pluginOf(probeB);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(terrain->getActiveTerrainReasoningPlugin(), a);
    EXPECT_EQ(a->getInits(), std::vector<std::string>{"plugins/a.xml"});
    EXPECT_TRUE(b->getInits().empty());
    EXPECT_EQ(log.messages("terrain", logging::LEVEL_INFO),
              std::vector<std::string>{"Terrain Manager Loaded a"});
    EXPECT_TRUE(log.messages("terrain", logging::LEVEL_ERROR).empty());
}

TEST_F(PluginTest, ClampingAsksTheActivePluginFirst)
{
    ProbeTerrainPlugin* a = probe(terrain->getActiveTerrainReasoningPlugin());
    ProbeTerrainPlugin* b = pluginOf(probeB);
    ASSERT_NE(a, nullptr);
    // The probe keeps its queries from one test to the next, so the checks count from here instead
    // of from zero.
    const std::size_t asked = a->getQueries().size();

    a->setAnswer(true, 7.25);
    gmtl::Vec3d point(3.0, -4.0, 20.0);
    ASSERT_TRUE(terrain->groundClamp(point, true));
    EXPECT_DOUBLE_EQ(point[2], 7.25);
    ASSERT_EQ(a->getQueries().size(), asked + 1);
    EXPECT_DOUBLE_EQ(a->getQueries().back().point[0], 3.0);
    EXPECT_DOUBLE_EQ(a->getQueries().back().point[1], -4.0);
    EXPECT_TRUE(a->getQueries().back().terrainOnly);

    // A plug-in that does not know leaves the answer to the terrain.
    a->setAnswer(false, 7.25);
    // The first clamp wrote 7.25 into the point, so it is set back to z = 20. The probe still
    // offers 7.25 but now reports that it does not know; a result of 1.5 shows that its height is
    // ignored.
    point = gmtl::Vec3d(3.0, -4.0, 20.0);
    ASSERT_TRUE(terrain->groundClamp(point, false));
    EXPECT_NEAR(point[2], GROUND, 1e-3);
    ASSERT_EQ(a->getQueries().size(), asked + 2);
    EXPECT_FALSE(a->getQueries().back().terrainOnly);
    EXPECT_TRUE(b->getQueries().empty());
}

TEST_F(PluginTest, DugPagesReachTheActivePlugin)
{
    ProbeTerrainPlugin* a = probe(terrain->getActiveTerrainReasoningPlugin());
    ProbeTerrainPlugin* b = pluginOf(probeB);
    ASSERT_NE(a, nullptr);
    const std::size_t told = a->getUpdates().size();

    const dt::DynamicTerrainPageIndex index(1, 0);
    const gmtl::Vec3d origin = manager->toTerrainLocal(index);
    const std::array<float, 2> breadth = manager->getPageBreadth();
    // The box is centred 0.5 above the ground and reaches 1.0 down from there: 1.5 + 0.5 - 1.0 =
    // 1.0, so its underside lies 0.5 below the ground at the middle of the page.
    manager->pushDownTerrain(dt::test::makeBox(
        origin + gmtl::Vec3d(breadth[0] / 2.0, breadth[1] / 2.0, GROUND + 0.5), 0.6, 0.6, 1.0));
    manager->commit();

    // More than one update may arrive, so the check asks for growth and then looks at the latest.
    ASSERT_GT(a->getUpdates().size(), told);
    const ProbeTerrainPlugin::PageUpdate& update = a->getUpdates().back();
    EXPECT_EQ(update.southWest, origin);
    EXPECT_EQ(update.northWest, origin + gmtl::Vec3d(0.0, breadth[1], 0.0));
    EXPECT_EQ(update.southEast, origin + gmtl::Vec3d(breadth[0], 0.0, 0.0));
    const uint32_t columns = manager->getNumColumns(), rows = manager->getNumRows();
    EXPECT_EQ(update.dimensions, (std::array<uint32_t, 2>{columns, rows}));
    ASSERT_EQ(update.heights.size(), std::size_t(columns) * rows);
    // Heights are stored row by row. On a grid of 17 by 17 the middle post would be 8 * 17 + 8 =
    // 144. The first entry, checked below, is a corner post well outside the box and keeps the
    // ground height.
    const float centre = update.heights[(rows / 2) * columns + columns / 2];
    EXPECT_NEAR(centre, GROUND - 0.5, 1e-3) << "the dug heights";
    EXPECT_NEAR(update.heights.front(), GROUND, 1e-3);
    EXPECT_TRUE(b->getUpdates().empty());
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
