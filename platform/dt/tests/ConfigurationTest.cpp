// The data model's settings in the terrain section of the configuration.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/DynamicTerrainXMLHandler.h"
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
    ASSERT_TRUE(read("<terrain simManager=\"true\"><grid pageBreadth=\"8\" postsPerPage=\"33\"/>"
                     "<soilAttribution enabled=\"true\" profile=\"silt\" attributePairs=\"2\" "
                     "segmentsPerPost=\"3\"/></terrain>"));
    for (const DynamicTerrainPageManager* m : {static_cast<DynamicTerrainPageManager*>(heights.get()),
                                               static_cast<DynamicTerrainPageManager*>(soil.get())})
    {
        EXPECT_EQ(m->getNumColumns(), 33u);
        EXPECT_FLOAT_EQ(m->getPageBreadth()[1], 8.0f);
        EXPECT_FLOAT_EQ(m->getPostSpacing()[0], 0.25f);
    }
    EXPECT_TRUE(soil->getAttributesEnabled());
    EXPECT_EQ(soil->getCurrentSoilProfile()->getName(), "silt");
    EXPECT_EQ(soil->getAttributePairs(), 2u);
    EXPECT_EQ(soil->getMaxSegmentsPerPost(), 3u);
    EXPECT_TRUE(DynamicTerrainManager::instance()->isSimManager());
    DynamicTerrainManager::instance()->setSimManager(false);
    EXPECT_EQ(heights->toDynamicTerrainPageIndex(gmtl::Vec3d(8.5, -0.1, 0)), DynamicTerrainPageIndex(1, -1));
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
