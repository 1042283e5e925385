// The data model's settings in the terrain section of the configuration.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/DynamicTerrainXMLHandler.h"
#include "platform/dt/SoilProfile.h"
#include "xml_parser/XMLReader.h"

#include <filesystem>
#include <fstream>

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

class ConfigurationTest : public TerrainTest
{
protected:
    bool read(const std::string& terrainElement)
    {
        // In the temporary folder, so that a run from any directory leaves nothing behind.
        const std::filesystem::path file =
            std::filesystem::path(::testing::TempDir()) /
            ("dt-config-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             ".xml");
        std::ofstream(file) << "<config>" << terrainElement << "</config>";
        DynamicTerrainXMLHandler handler("/config/terrain");
        xml_parser::XMLReader reader;
        reader.registerHandler(&handler);
        const bool parsed = reader.parse(file.string());
        std::filesystem::remove(file);
        return parsed;
    }
};

TEST_F(ConfigurationTest, AbsentSettingsKeepThePageGeometryThatFitsThePageRecords)
{
    ASSERT_TRUE(read("<terrain/>"));
    EXPECT_EQ(heights->getNumColumns(), 17u);
    EXPECT_FLOAT_EQ(heights->getPageBreadth()[0], 4.0f);
    EXPECT_FLOAT_EQ(heights->getPostSpacing()[1], 0.25f);
    EXPECT_FLOAT_EQ(heights->getPostArea(), 0.0625f);
    EXPECT_FALSE(soil->getAttributesEnabled());
    EXPECT_FALSE(DynamicTerrainManager::instance()->isSimManager());
}

TEST_F(ConfigurationTest, TheSectionSetsGeometrySoilAndRole)
{
    // 21 x 21 posts with 5 codes and 2 layers a post: soil records of 6,615 bytes.
    SoilProfile::useBuiltIn();
    ASSERT_TRUE(read("<terrain simManager=\"true\"><grid pageBreadth=\"5\" postsPerPage=\"21\"/>"
                     "<soilAttribution enabled=\"true\" profileFile=\"" +
                     profileFile() +
                     "\" profile=\"silt\" attributePairs=\"2\" "
                     "segmentsPerPost=\"2\"/></terrain>"));
    EXPECT_NE(SoilProfile::find("sand"), nullptr) << "the profile file was read";
    for (const DynamicTerrainPageManager* m : {static_cast<DynamicTerrainPageManager*>(heights.get()),
                                               static_cast<DynamicTerrainPageManager*>(soil.get())})
    {
        EXPECT_EQ(m->getNumColumns(), 21u);
        EXPECT_FLOAT_EQ(m->getPageBreadth()[1], 5.0f);
        EXPECT_FLOAT_EQ(m->getPostSpacing()[0], 0.25f);
    }
    EXPECT_TRUE(soil->getAttributesEnabled());
    EXPECT_EQ(soil->getCurrentSoilProfile()->getName(), "silt");
    EXPECT_EQ(soil->getAttributePairs(), 2u);
    EXPECT_EQ(soil->getMaxSegmentsPerPost(), 2u);
    EXPECT_TRUE(DynamicTerrainManager::instance()->isSimManager());
    DynamicTerrainManager::instance()->setSimManager(false);
    EXPECT_EQ(heights->toDynamicTerrainPageIndex(gmtl::Vec3d(5.5, -0.1, 0)), DynamicTerrainPageIndex(1, -1));
}

TEST_F(ConfigurationTest, GeometriesWhosePageRecordsExceedTheLimitAreRefused)
{
    struct Case
    {
        const char* name;
        const char* section;
        unsigned k, m; // what the soil pages keep
    };
    const Case cases[] = {
        // 33 x 33 posts, 5 codes, 3 layers: soil records of 23,958 bytes. The settings fit the old pages.
        {"soil records too large",
         "<grid pageBreadth=\"8\" postsPerPage=\"33\"/>"
         "<soilAttribution attributePairs=\"2\" segmentsPerPost=\"3\"/>",
         2, 3},
        // 65 x 65 posts: height records of 8,450 bytes, whatever the soil.
        {"height records too large",
         "<grid pageBreadth=\"16\" postsPerPage=\"65\"/>"
         "<soilAttribution segmentsPerPost=\"1\"/>",
         1, 1},
        // Settings too large for the pages kept.
        {"layers too many", "<soilAttribution segmentsPerPost=\"40\"/>", 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        useGround([](double, double) { return 0.0f; });
        logging::testing::LogCapture log({"dt"});
        ASSERT_TRUE(read(std::string("<terrain>") + c.section + "</terrain>"));
        EXPECT_TRUE(log.contains("exceeds the limit of 8192 bytes"));
        EXPECT_EQ(heights->getNumColumns(), 17u);
        EXPECT_EQ(soil->getNumColumns(), 17u);
        EXPECT_FLOAT_EQ(heights->getPageBreadth()[0], 4.0f);
        EXPECT_EQ(soil->getAttributePairs(), c.k);
        EXPECT_EQ(soil->getMaxSegmentsPerPost(), c.m);
    }
    // Growing the pages while the layers shrink is judged as a whole: 33 x 33 posts of one layer fit.
    ASSERT_TRUE(read("<terrain><grid pageBreadth=\"8\" postsPerPage=\"33\"/>"
                     "<soilAttribution segmentsPerPost=\"1\"/></terrain>"));
    EXPECT_EQ(soil->getNumColumns(), 33u);
    EXPECT_EQ(soil->getMaxSegmentsPerPost(), 1u);
}

TEST_F(ConfigurationTest, ImpossibleGeometryIsRefusedAndTheOldOneKept)
{
    logging::testing::LogCapture log({"dt"});
    ASSERT_TRUE(read("<terrain><grid pageBreadth=\"-4\" postsPerPage=\"1\"/></terrain>"));
    EXPECT_TRUE(log.contains("Refusing page geometry"));
    // Once pages exist the geometry stays; reading the same values again is fine.
    heights->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 0));
    EXPECT_TRUE(heights->initialize(4.0f, 4.0f, 17, 17));
    EXPECT_FALSE(heights->initialize(8.0f, 8.0f, 17, 17));
    EXPECT_EQ(heights->getNumColumns(), 17u);
    EXPECT_FLOAT_EQ(heights->getPageBreadth()[0], 4.0f);
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
