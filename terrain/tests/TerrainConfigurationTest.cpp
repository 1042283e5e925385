// The terrain section of the configuration, read over small documents.
#include "ScratchFolder.h"

#include "logging/testing/LogCapture.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/PageCaches.h"
#include "terrain/TerrainManager.h"
#include "xml_parser/XMLReader.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace terrain
{
namespace
{

using namespace logging;

// Tests share the manager that instance() hands out, so a value set by one document or setter
// stays until a later document or call changes it. Where a check depends on an earlier value, the
// test sets that value itself first.
class TerrainConfigurationTest : public ::testing::Test
{
protected:
    TerrainConfigurationTest() : scratch("terrain_configuration") {}

    // Wraps the section in a config root, writes it to a scratch file and parses it with the
    // manager's own handler registered, so the checks see what a real configuration file would
    // produce. A failed ASSERT_TRUE leaves only this helper; the calling test runs on with the old
    // values.
    void read(const std::string& section)
    {
        xml_parser::XMLReader reader;
        reader.registerHandler(&terrain->getXMLHandler());
        ASSERT_TRUE(reader.parse(scratch.write("config.xml", "<config>" + section + "</config>")));
    }
    OsgSoilAttributeMapManager* soil() { return terrain->getSoilAttributeMapManager(); }

    osg::ref_ptr<TerrainManager> terrain = TerrainManager::instance();
    test::ScratchFolder scratch;
};

TEST_F(TerrainConfigurationTest, AnEmptySectionSetsTheDocumentedDefaults)
{
    // Dust and mip maps both start on, the opposite of a fresh guess, so the checks can tell the
    // two rules apart: an absent mipMaps attribute resets the flag to false, while dust is left as
    // it was.
    terrain->enableDust(true);
    terrain->setMipMaps(true);
    read("<terrain/>");
    EXPECT_EQ(terrain->getCurrentTerrainName(), "");
    EXPECT_FALSE(terrain->getHeightMapManager()->getDebugHeights());
    EXPECT_FALSE(terrain->getMipMaps());
    EXPECT_FALSE(terrain->getAnisotropicFiltering());
    // Unlike the other attribute flags checked here, this one is on when the section does not
    // mention it.
    EXPECT_TRUE(terrain->getRequestNearbyTiles());
    EXPECT_FALSE(terrain->getDoBubbleUpTransform());
    EXPECT_EQ(terrain->getBubbleUpTransformCenterDistanceThreshold(), 1000.0);
    EXPECT_EQ(terrain->getPrefetchedHeightMapCache().getCapacity(), 4u);
    EXPECT_EQ(soil()->getPrefetchedSoilAttributeMapCache().getCapacity(), 4u);
    // The getter returns the side of the square, so 32 stands for 32 x 32 = 1024 pages in an
    // image.
    EXPECT_EQ(soil()->getSqrtNumPagesPerImage(), 32u);
    EXPECT_FALSE(terrain->getHeightMapManager()->getTerrainDynamicsSettings().isEnabled());
    EXPECT_TRUE(terrain->isDustEnabled()) << "dust keeps its current value";
}

// The cases run in order on one manager, so each also has to undo what the previous one set: the
// capacity "many" follows a case that set 9 and must give the default 4, not 9. The page count is
// stored as a whole square root rounded down, so 100 gives 10 and 99, whose root is about 9.95,
// gives 9.
TEST_F(TerrainConfigurationTest, AttributesReadAsTheirTypes)
{
    const struct
    {
        std::string section;
        // Takes both managers so that every case has the same signature, even where a check looks
        // at just one of them.
        std::function<void(TerrainManager&, OsgSoilAttributeMapManager&)> check;
    } cases[] = {
        {"<terrain><grid numPagesPerAttributeImage=\"100\"/></terrain>",
         [](TerrainManager&, OsgSoilAttributeMapManager& s) { EXPECT_EQ(s.getSqrtNumPagesPerImage(), 10u); }},
        {"<terrain><grid numPagesPerAttributeImage=\"99\"/></terrain>",
         [](TerrainManager&, OsgSoilAttributeMapManager& s) { EXPECT_EQ(s.getSqrtNumPagesPerImage(), 9u); }},
        {"<terrain bubbleUpTransform=\"True\" mipMaps=\"1\" anisotropicFiltering=\"true\"/>",
         [](TerrainManager& t, OsgSoilAttributeMapManager&)
         {
             // Only the exact lower-case word counts as true here: "True" and "1" both read as
             // false, without stopping the later attribute from being read.
             EXPECT_FALSE(t.getDoBubbleUpTransform());
             EXPECT_FALSE(t.getMipMaps());
             EXPECT_TRUE(t.getAnisotropicFiltering());
         }},
        {"<terrain startTerrain=\"valley\" debug=\"true\" requestNearbyTiles=\"false\" "
         "bubbleUpTransform=\"true\" "
         "bubbleUpTransformDistanceThreshold=\"250.5\"><grid "
         "prefetchedDynamicTerrainPageCacheCapacity=\"9\"/>"
         "</terrain>",
         [](TerrainManager& t, OsgSoilAttributeMapManager& s)
         {
             EXPECT_EQ(t.getCurrentTerrainName(), "valley");
             EXPECT_TRUE(t.getHeightMapManager()->getDebugHeights());
             EXPECT_FALSE(t.getRequestNearbyTiles());
             EXPECT_TRUE(t.getDoBubbleUpTransform());
             EXPECT_EQ(t.getBubbleUpTransformCenterDistanceThreshold(), 250.5);
             // One capacity attribute on the grid element sizes both prefetch caches, the height
             // maps here and the soil attribute maps in the next check.
             EXPECT_EQ(t.getPrefetchedHeightMapCache().getCapacity(), 9u);
             EXPECT_EQ(s.getPrefetchedSoilAttributeMapCache().getCapacity(), 9u);
         }},
        {"<terrain><grid prefetchedDynamicTerrainPageCacheCapacity=\"many\"/></terrain>",
         [](TerrainManager& t, OsgSoilAttributeMapManager&)
         { EXPECT_EQ(t.getPrefetchedHeightMapCache().getCapacity(), 4u); }},
        {"<terrain><dust enabled=\"true\" timeout=\"0.25\"/></terrain>",
         [](TerrainManager& t, OsgSoilAttributeMapManager&) { EXPECT_TRUE(t.isDustEnabled()); }},
    };
    for (const auto& c : cases)
    {
        // Adds the section text to any failure message, since all cases share the same loop and
        // would otherwise be hard to tell apart.
        SCOPED_TRACE(c.section);
        read(c.section);
        c.check(*terrain, *soil());
    }
}

// Zero is raised to one page before the root is taken, so the side of the image never reaches 0
// from this input; the change is reported as a warning and the document still parses.
TEST_F(TerrainConfigurationTest, PagesPerImageBelowOneBecomeOneWithAWarning)
{
    // Has to exist before the document is read, because the warning is logged during parsing.
    logging::testing::LogCapture log({"terrain"});
    read("<terrain><grid numPagesPerAttributeImage=\"0\"/></terrain>");
    EXPECT_EQ(soil()->getSqrtNumPagesPerImage(), 1u);
    EXPECT_TRUE(log.contains(LEVEL_WARN, "numPagesPerAttributeImage must be at least 1"));
}

// An absent attribute leaves a clump setting alone, in contrast to the attributes that fall back
// to a default. The radius is set to 0.3 beforehand and does not appear in the section, so it must
// still be 0.3 afterwards. The unreadable shrink factor must not keep its neighbours from being
// applied.
TEST_F(TerrainConfigurationTest, ClumpSettingsKeepTheirValueWhenAbsent)
{
    // The reference is taken before reading and used after it, so the test also needs the parser
    // to change this settings object in place.
    TerrainDynamicsSettings& settings = terrain->getHeightMapManager()->getTerrainDynamicsSettings();
    settings.setClumpRadius(0.3f);
    read("<terrain><terrainDynamics enabled=\"true\" clumpFriction=\"0.7\" "
         "clumpShrinkFactor=\"x\"/></terrain>");
    EXPECT_TRUE(settings.isEnabled());
    EXPECT_FLOAT_EQ(settings.getClumpFriction(), 0.7f);
    EXPECT_FLOAT_EQ(settings.getClumpRadius(), 0.3f);
}

TEST_F(TerrainConfigurationTest, PourValuesApplyOnlyWithSoilAttributes)
{
    // With attribution disabled the given 0.2 and 0.5 are ignored, and the pour mix stays at all
    // clay: 1.0 clay and 0.0 sand.
    read("<terrain><soilAttribution enabled=\"false\" pourClayPercentage=\"0.2\" pourSandPercentage=\"0.5\"/>"
         "</terrain>");
    EXPECT_FLOAT_EQ(soil()->getPourClayPercentage(), 1.0f);
    EXPECT_FLOAT_EQ(soil()->getPourSandPercentage(), 0.0f);
    // Starts as the opposite of the expected value, so a get() that fails to write cannot pass the
    // check. The second half relies on the same trick, as the variable is false by then.
    bool uniform = true;
    terrain->getHeightMapManager()
        ->getHeightMapGroup()
        ->getStateSet()
        ->getUniform("SoilAttributesEnabled")
        ->get(uniform);
    EXPECT_FALSE(uniform);

    read("<terrain><soilAttribution enabled=\"true\" pourClayPercentage=\"0.2\" pourSiltPercentage=\"0.3\" "
         "pourSandPercentage=\"0.5\"/></terrain>");
    EXPECT_FLOAT_EQ(soil()->getPourClayPercentage(), 0.2f);
    EXPECT_FLOAT_EQ(soil()->getPourSandPercentage(), 0.5f);
    terrain->getHeightMapManager()
        ->getHeightMapGroup()
        ->getStateSet()
        ->getUniform("SoilAttributesEnabled")
        ->get(uniform);
    EXPECT_TRUE(uniform);
    // Switches attribution off again, because the manager and its state set outlive this test.
    read("<terrain><soilAttribution enabled=\"false\"/></terrain>");
}

TEST_F(TerrainConfigurationTest, EntriesReadOnlyTheirOwnSubElements)
{
    // The entries are arranged so that a value leaking from one to the next would show: a full
    // entry comes first, then a sparse one, then one whose files cannot be placed, and last a
    // repeat of the first name.
    read(
        "<terrain startTerrain=\"second\">"
        // Two files; a start at the centre ignores lat and long but keeps the heading.
        "<terrainEntry name=\"first\" mergeGeometries=\"true\" unspatializeRadius=\"12.5\">"
        "  <origin system=\"utm\" lat=\"35.5\" long=\"-120.25\" elev=\"12\" useOpenFlightOrigin=\"true\"/>"
        "  <camera zFar=\"9000\"/><start center=\"true\" lat=\"1\" long=\"2\" startHeading=\"90\"/>"
        "  <files path=\"/t/first\" lodScale=\"1.5\"><file>a.flt</file><file>/abs/b.flt</file>"
        "    <extraPath>tex</extraPath></files>"
        "  <databasePager targetMaximumNumberOfPageLOD=\"300\"/><soilProfile name=\"clay\"/></terrainEntry>"
        // No origin, camera, start, pager or profile; two files again.
        "<terrainEntry name=\"second\"><files path=\"/t/second\"><file>c.flt</file><file>d.flt</file></files>"
        "</terrainEntry>"
        // Files without a path and an empty file element: nothing read, nothing shifted.
        "<terrainEntry name=\"third\"><files><file>lost.flt</file><file/></files></terrainEntry>"
        "<terrainEntry name=\"fourth\"><start lat=\"3\" long=\"4\"/><files "
        "path=\"/t/fourth\"><file>e.flt</file>"
        "<extraPath>/abs/extra</extraPath></files></terrainEntry>"
        "<terrainEntry name=\"first\"><files path=\"/dup\"><file>x.flt</file></files></terrainEntry>"
        "</terrain>");
    EXPECT_EQ(terrain->getCurrentTerrainName(), "second");

    const TerrainDatabase first = terrain->getTerrainDatabase("first");
    EXPECT_TRUE(first.mergeGeometries);
    EXPECT_EQ(first.unspatializeRadius, 12.5);
    EXPECT_EQ(first.system, "utm");
    EXPECT_EQ(first.originLat, 35.5);
    EXPECT_EQ(first.originLong, -120.25);
    EXPECT_EQ(first.originElev, 12.0);
    EXPECT_TRUE(first.useOpenFlightOrigin);
    EXPECT_EQ(first.zFar, 9000.0f);
    EXPECT_TRUE(first.useCenter);
    EXPECT_EQ(first.startLat, 0.0);
    EXPECT_EQ(first.startLong, 0.0);
    EXPECT_EQ(first.startHeading, 90.0f);
    // A relative file is joined to the path of its files element, giving /t/first/a.flt, while an
    // absolute one is kept unchanged. Extra paths follow the same rule.
    EXPECT_EQ(first.files, (std::vector<std::string>{"/t/first/a.flt", "/abs/b.flt"}));
    EXPECT_EQ(first.extraPaths, (std::deque<std::string>{"/t/first/tex"}));
    EXPECT_EQ(first.lodScale, 1.5f);
    EXPECT_EQ(first.targetMaximumNumberOfPageLOD, 300);
    EXPECT_EQ(first.soilProfile, "clay");

    // Everything the first entry set must be back at its empty or zero value here, which shows
    // that each entry starts from a new record.
    const TerrainDatabase second = terrain->getTerrainDatabase("second");
    EXPECT_EQ(second.files, (std::vector<std::string>{"/t/second/c.flt", "/t/second/d.flt"}));
    EXPECT_EQ(second.system, "");
    EXPECT_FALSE(second.useOpenFlightOrigin);
    EXPECT_FALSE(second.useCenter);
    EXPECT_EQ(second.zFar, 0.0f);
    EXPECT_EQ(second.targetMaximumNumberOfPageLOD, 0);
    EXPECT_EQ(second.soilProfile, "");

    EXPECT_TRUE(terrain->getTerrainDatabase("third").files.empty());

    // Without center="true" the start latitude and longitude are kept, unlike in the first entry,
    // where they stayed 0.
    const TerrainDatabase fourth = terrain->getTerrainDatabase("fourth");
    EXPECT_EQ(fourth.startLat, 3.0);
    EXPECT_EQ(fourth.startLong, 4.0);
    EXPECT_EQ(fourth.files, (std::vector<std::string>{"/t/fourth/e.flt"}));
    EXPECT_EQ(fourth.extraPaths, (std::deque<std::string>{"/abs/extra"}));
    // The repeated entry lists one file, so a count of 2 rules out both replacing the record,
    // which would give 1, and appending to it, which would give 3.
    EXPECT_EQ(terrain->getTerrainDatabase("first").files.size(), 2u) << "a known name keeps its record";
}

// An empty plugins element is not skipped: the loader is called with a list of zero files, and its
// result is reported as plug-ins that could not be loaded, at info level.
TEST_F(TerrainConfigurationTest, AnEmptyPluginListStillReachesThePluginLoader)
{
    logging::testing::LogCapture log({"terrain", "plugin"});
    read("<terrain><plugins/></terrain>");
    EXPECT_TRUE(log.contains(LEVEL_DEBUG, "Attempting to load 0 plugin files."));
    EXPECT_TRUE(log.contains(LEVEL_INFO, "Could not load the terrain plugins"));
}

} // namespace
} // namespace terrain
} // namespace quorvis
