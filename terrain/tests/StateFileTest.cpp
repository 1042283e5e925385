// The terrain state file: dug height pages and soil pages saved into a scenario folder and restored on an
// emptied terrain, and what damaged, empty or missing files do.
#include "logging/testing/LogCapture.h"
#include "platform/dt/tests/BoxTool.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/tests/HeightFixture.h"
#include "terrain/tests/ScratchFolder.h"
#include "terrain/tests/SoilPageFixture.h"
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using Index = dt::DynamicTerrainPageIndex;
// Height of the flat ground before digging. Restored or undug posts are judged against it.
constexpr double GROUND = 1.0;

// Tests save and load by scenario name. The root path set here sends those names to a scratch
// folder, where file() finds the same terrain.log.
class StateFileTest : public HeightTest
{
protected:
    void SetUp() override
    {
        HeightTest::SetUp();
        soil = terrain->getSoilAttributeMapManager();
        load(makeFlat(100.0, GROUND));
        utility::CoreConfiguration::setRootPath(root.path.string() + "/");
        // Made up front, because saving does not create a missing scenario folder.
        std::filesystem::create_directories(root.path / "scenario" / "dug");
    }
    void TearDown() override
    {
        // The soil switch and the root path are shared settings that would carry over into later
        // tests, so both are reset.
        soil->setAttributesEnabled(false);
        utility::CoreConfiguration::setRootPath("");
        HeightTest::TearDown();
    }

    /// Presses a 1 m deep box into the centre of each of the pages (0, 0) and (1, 0) and gives the soil
    /// pages there columns of their own.
    void digTwoPages()
    {
        for (const Index& index : pages)
        {
            // The page's terrain-local position is its corner, and half the page breadth in x and
            // y leads from there to the centre.
            const gmtl::Vec3d centre =
                manager->toTerrainLocal(index) +
                gmtl::Vec3d(manager->getPageBreadth()[0] / 2.0, manager->getPageBreadth()[1] / 2.0, 0.0);
            manager->pushDownTerrain(
                dt::test::makeBox(centre + gmtl::Vec3d(0.0, 0.0, GROUND), 0.6, 0.6, 1.0));
            // Soil pages are filled only when attributes are on, so a test that wants them must
            // enable them before digging.
            if (soil->getAttributesEnabled())
            {
                dt::SoilAttributeMap* soilPage = soil->getOrCreateSoilAttributeMap(index);
                // The column depends on the page: 3 for page (0, 0) and 4 for page (1, 0). Soil
                // restored to the wrong page therefore does not match.
                const uint32_t c = 3 + uint32_t(index.x), r = 5;
                setPost(*soilPage, c, r, {layer(0.6f, 0.3f, 0.1f, 0.7f), layer(0.1f, 0.2f, 0.7f, 2.0f)});
                soilPage->updateChanged(c, r, true);
            }
        }
        manager->commit();
    }

    std::string file(const std::string& scenario = "dug") const
    {
        return (root.path / "scenario" / scenario / "terrain.log").string();
    }

    /// Every record of the state file, decoded, and whether the file ended cleanly.
    std::vector<std::unique_ptr<KDIS::PDU::Header>> records() const
    {
        std::vector<std::unique_ptr<KDIS::PDU::Header>> pdus;
        KDIS::UTILS::DIS_Logger_Playback player(file(), 0);
        while (!player.EndOfLogReached())
        {
            KDIS::KUINT64 time = 0;
            // DIS data is big-endian, so the stream must be read that way.
            KDIS::KDataStream stream(KDIS::Big_Endian);
            player.GetNextPDU(time, stream);
            pdus.push_back(KDIS::UTILS::PDU_Factory().Decode(stream));
        }
        EXPECT_EQ(player.GetDamage(), "");
        return pdus;
    }

    static std::vector<std::string> errors(const logging::testing::LogCapture& log)
    {
        return log.messages("terrain", logging::LEVEL_ERROR);
    }

    const ScratchFolder root{"terrain_state_file"};
    // The order matters to the truncation test, which expects page (0, 0) to be written before
    // page (1, 0).
    const std::vector<Index> pages{Index(0, 0), Index(1, 0)};
    OsgSoilAttributeMapManager* soil = nullptr;
};

TEST_F(StateFileTest, DugPagesAndTheirSoilComeBackOnAnEmptiedTerrain)
{
    soil->setAttributesEnabled(true);
    digTwoPages();
    std::map<Index, utility::Grid2d<float>> heights;
    std::map<Index, dt::SoilAttributeMapPduData> columns;
    float scale = 0.0f;
    for (const Index& index : pages)
    {
        // Stored as a copy, since the pages themselves do not outlast the clear below.
        heights.emplace(index, manager->getHeightMap(index)->getHeights());
        // Guards the comparison: on undug ground a page freshly made from the flat terrain would
        // match the saved heights even if nothing had been loaded.
        ASSERT_LT(manager->getHeightMap(index)->getHeight(8, 8), GROUND - 0.5) << "the box dug the page";
        dt::HeightMapPduData encoded;
        ASSERT_TRUE(manager->getHeightMap(index)->createPduData(64, 64, encoded, true));
        // Encoding rounds the heights, so the larger scale of the two pages serves as the
        // tolerance when they are compared after loading.
        scale = std::max(scale, encoded.scale);
        ASSERT_TRUE(soil->getSoilAttributeMap(index)->createPduData(64, 64, columns[index], true));
    }

    // Capturing starts before saving, so an error from either saving or loading fails the test.
    logging::testing::LogCapture log({"terrain"});
    terrain->serialize("dug");
    dt::DynamicTerrainManager::instance()->clear();
    ASSERT_TRUE(manager->getHeightMaps().empty());
    // A page the file does not hold, made before loading and still unchanged. It shows later that
    // loading marks pages it did not restore.
    const dt::HeightMap* untouched = manager->getOrCreateHeightMap(Index(3, 3));
    ASSERT_FALSE(untouched->isChanged());
    terrain->deserialize("dug");
    EXPECT_TRUE(errors(log).empty());

    for (const Index& index : pages)
    {
        const dt::HeightMap* page = manager->getHeightMap(index);
        ASSERT_NE(page, nullptr);
        const utility::Grid2d<float>& saved = heights.at(index);
        for (uint32_t r = 0; r < page->getNumRows(); ++r)
            for (uint32_t c = 0; c < page->getNumColumns(); ++c)
                ASSERT_NEAR(page->getHeight(c, r), saved(c, r), scale) << "post " << c << ", " << r;
        const dt::SoilAttributeMap* soilPage = soil->getSoilAttributeMap(index);
        ASSERT_NE(soilPage, nullptr);
        dt::SoilAttributeMapPduData again;
        ASSERT_TRUE(soilPage->createPduData(64, 64, again, true));
        EXPECT_EQ(again.numSegments, columns[index].numSegments);
        EXPECT_EQ(again.segmentLengths, columns[index].segmentLengths);
        EXPECT_EQ(again.attributeValues, columns[index].attributeValues);
        EXPECT_EQ(again.attributeTypes, columns[index].attributeTypes);
    }
    for (const auto& entry : manager->getHeightMaps())
        EXPECT_TRUE(entry.second->isChanged()) << "every height page is marked changed";
    EXPECT_TRUE(untouched->isChanged()) << "also one the file does not hold";

    // Soil records are skipped while soil attributes are off.
    dt::DynamicTerrainManager::instance()->clear();
    // Switched off before loading the same file, which still holds soil records. The height pages
    // must come back all the same.
    soil->setAttributesEnabled(false);
    terrain->deserialize("dug");
    EXPECT_TRUE(soil->getSoilAttributeMaps().empty());
    EXPECT_NE(manager->getHeightMap(pages[1]), nullptr);
}

TEST_F(StateFileTest, WithSoilAttributesOffOnlyHeightPagesAreWritten)
{
    soil->setAttributesEnabled(true);
    digTwoPages();
    // The soil pages exist and have changes at this point, so only the switch keeps them out of
    // the file.
    soil->setAttributesEnabled(false);
    terrain->serialize("dug");
    const auto pdus = records();
    ASSERT_EQ(pdus.size(), pages.size());
    for (const auto& pdu : pdus)
        EXPECT_NE(dynamic_cast<const KDIS::PDU::Scaled_Height_Map_PDU*>(pdu.get()), nullptr);
}

TEST_F(StateFileTest, AMissingOrEmptyFileChangesAndLogsNothing)
{
    logging::testing::LogCapture log({"terrain"});
    // Three cases in turn: the folder without a file, an empty file, and no folder at all.
    terrain->deserialize("dug");
    root.write("scenario/dug/terrain.log", "");
    terrain->deserialize("dug");
    terrain->deserialize("no such scenario");
    // Checks messages of each level, not just errors.
    EXPECT_TRUE(log.all().empty());
    EXPECT_TRUE(manager->getHeightMaps().empty());
}

TEST_F(StateFileTest, ATruncatedFileKeepsThePagesBeforeTheDamage)
{
    digTwoPages();
    terrain->serialize("dug");
    // Soil is off here, so the file holds one height record per page.
    ASSERT_EQ(records().size(), 2u);
    // Cuts into the last record only. This relies on that record being longer than 100 bytes, so
    // the first one stays whole.
    std::filesystem::resize_file(file(), std::filesystem::file_size(file()) - 100);
    // Read before the clear, which removes the page.
    const float dug = manager->getHeightMap(pages[0])->getHeight(8, 8);

    dt::DynamicTerrainManager::instance()->clear();
    logging::testing::LogCapture log({"terrain"});
    terrain->deserialize("dug");

    const std::vector<std::string> logged = errors(log);
    ASSERT_EQ(logged.size(), 1u);
    // A search from the end limited to position 0 matches only at the start, so this tests the
    // prefix.
    EXPECT_EQ(logged[0].rfind("Failed to load dynamic terrain: ", 0), 0u) << logged[0];
    EXPECT_GT(logged[0].size(), std::string("Failed to load dynamic terrain: ").size()) << "says why";
    ASSERT_NE(manager->getHeightMap(pages[0]), nullptr);
    EXPECT_NEAR(manager->getHeightMap(pages[0])->getHeight(8, 8), dug, 0.01);
    const dt::HeightMap* lost = manager->getHeightMap(pages[1]);
    // Either outcome is accepted: no page at all, or one still at the height of the undug ground.
    if (lost)
    {
        EXPECT_NEAR(lost->getHeight(8, 8), GROUND, 1e-3) << "the damaged record was not applied";
    }
    // The pages are marked changed even though loading broke off with an error.
    for (const auto& entry : manager->getHeightMaps())
        EXPECT_TRUE(entry.second->isChanged());
}

TEST_F(StateFileTest, SavingIntoAMissingScenarioFolderLogsAnError)
{
    logging::testing::LogCapture log({"terrain"});
    terrain->serialize("no such scenario");
    const std::vector<std::string> logged = errors(log);
    ASSERT_EQ(logged.size(), 1u);
    // The message must name the full path, so file() has to build exactly the string that saving
    // uses.
    EXPECT_EQ(logged[0].rfind("Failed to save dynamic terrain to " + file("no such scenario") + ": ", 0), 0u)
        << logged[0];
    EXPECT_FALSE(std::filesystem::exists(root.path / "scenario" / "no such scenario"));
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
