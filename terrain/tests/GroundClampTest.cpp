// Ground clamping by page and by intersection, the height sampler and grid spacing.
#include "terrain/tests/TerrainFixture.h"

#include "logging/testing/LogCapture.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightSampler.h"
#include "terrain/OsgHeightMapManager.h"

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

// Loads simple surfaces of known height, drops points onto them and compares the z that comes back
// with the height worked out by hand. A clamp is answered by intersecting the loaded scene, or by
// a height page once that page differs from the scene, and the tests set up both situations. The
// last two tests leave clamping aside and check the sampler that fills grids from the scene and
// the arithmetic of grid spacing.
class GroundClampTest : public TerrainTest
{
protected:
    /// Ground at 0 and a bridge deck at 10 over it; the deck optionally marked as terrain.
    void loadBridge(bool deckIsTerrain)
    {
        load(makeFlat(100.0, 0.0));
        // Smaller and higher than the ground, so a point dropped near the origin meets the deck
        // first unless the picking rule passes over it.
        osg::ref_ptr<osg::Geode> deck = makeFlat(20.0, 10.0);
        if (deckIsTerrain)
            deck->setUserValue("IRTerrain", true);
        load(deck);
    }
};

TEST_F(GroundClampTest, BridgeDeckOrGroundByThePickingRule)
{
    // An unmarked deck is passed over only when terrain alone is asked for; a marked one counts as
    // terrain and stops the point either way.
    const struct
    {
        bool deckMarked, terrainOnly;
        double z;
    } cases[] = {{false, false, 10.0}, {false, true, 0.0}, {true, true, 10.0}, {true, false, 10.0}};
    for (const auto& c : cases)
    {
        // Called by hand so that no case lands on the deck of the one before. gtest calls it once
        // more at the end, so it has to bear repetition.
        TearDown();
        loadBridge(c.deckMarked);
        gmtl::Vec3d point(3.0, -2.0, 50.0);
        ASSERT_TRUE(terrain->groundClamp(point, c.terrainOnly)) << c.deckMarked << c.terrainOnly;
        EXPECT_NEAR(point[2], c.z, 1e-6) << c.deckMarked << c.terrainOnly;
        EXPECT_EQ(point[0], 3.0);
        EXPECT_EQ(point[1], -2.0);
    }
    // The height query is the terrain-only clamp.
    osg::Vec3d onDeck(0.0, 0.0, 50.0);
    // The deck of the last case is still loaded and is marked, which is why a terrain-only query
    // stops at 10 and not at the ground.
    EXPECT_TRUE(terrain->getHeightAtLocation(onDeck));
    EXPECT_NEAR(onDeck.z(), 10.0, 1e-6);
}

TEST_F(GroundClampTest, BeyondTheSegmentNothingIsFoundAndZIsKept)
{
    loadBridge(false);
    // The same scene is hit from 50 m in the test above; from 15000 m the search ends before it
    // gets to the deck or the ground. A caller has to look at the result, as the unchanged z alone
    // does not tell a miss.
    gmtl::Vec3d point(0.0, 0.0, 15000.0);
    EXPECT_FALSE(terrain->groundClamp(point, false));
    EXPECT_EQ(point[2], 15000.0);
    osg::Vec3d osgPoint(0.0, 0.0, 15000.0);
    EXPECT_FALSE(terrain->getHeightAtLocation(osgPoint));
    EXPECT_EQ(osgPoint.z(), 15000.0);
}

TEST_F(GroundClampTest, AvoidedGroupsAndTheDeformedPagesAreNotHit)
{
    load(makeFlat(100.0, 0.0));
    osg::ref_ptr<osg::Group> roof = new osg::Group;
    roof->addChild(makeFlat(50.0, 30.0));
    load(roof);
    gmtl::Vec3d point(1.0, 1.0, 40.0);
    // Without the avoided group the point would stop on the roof at 30.
    ASSERT_TRUE(terrain->groundClamp(point, false, roof));
    EXPECT_NEAR(point[2], 0.0, 1e-6);

    // Something under the drawn pages' group is not the original terrain.
    terrain->getHeightMapsGroup()->addChild(makeFlat(50.0, 5.0));
    gmtl::Vec3d original(1.0, 1.0, 40.0);
    EXPECT_TRUE(terrain->groundClampOriginalTerrain(original, false));
    EXPECT_NEAR(original[2], 30.0, 1e-6);
    // The sheet did not come in through load(), so the test takes it out itself.
    terrain->getHeightMapsGroup()->removeChildren(0, terrain->getHeightMapsGroup()->getNumChildren());
}

TEST_F(GroundClampTest, SamplerReproducesATiltedPlaneAndThePageBeatsTheScene)
{
    // The slopes differ in size and sign, so swapped axes or a mirrored row would show. At the
    // corner of page (1, -2), which is (4, -8), the plane is 2 + 0.4 + 0.4 = 2.8.
    const auto plane = [](double x, double y) { return 2.0 + 0.1 * x - 0.05 * y; };
    load(makeSurface(40.0, 20, plane));
    OsgHeightMapManager* heights = terrain->getHeightMapManager();
    const dt::DynamicTerrainPageIndex index(1, -2);
    dt::HeightMap* page = heights->getOrCreateHeightMap(index);
    ASSERT_NE(page, nullptr);
    for (uint32_t r = 0; r < page->getNumRows(); ++r)
        for (uint32_t c = 0; c < page->getNumColumns(); ++c)
        {
            const gmtl::Vec3d p = page->gridCoordToTerrainLocal(c, r, 0.0);
            ASSERT_NEAR(page->getHeight(c, r), plane(p[0], p[1]), 1e-3) << c << " " << r;
        }

    // Once the page differs from the loaded terrain, clamping answers from the page.
    for (uint32_t r = 0; r < page->getNumRows(); ++r)
        for (uint32_t c = 0; c < page->getNumColumns(); ++c)
            page->setHeight(c, r, page->getHeight(c, r) - 1.0f, true, false, 0.0f);
    // This is (5.3, -5.9), where the plane is at 2.825 and the lowered page at 1.825. The loaded
    // surface lies above the page, so an intersection from overhead would answer 2.825. Lowering
    // every post by the same metre keeps the page a plane, so the height between posts is exact
    // too.
    gmtl::Vec3d point = heights->toTerrainLocal(index) + gmtl::Vec3d(1.3, 2.1, 100.0);
    const double expected = plane(point[0], point[1]) - 1.0;
    ASSERT_TRUE(terrain->groundClamp(point, true));
    EXPECT_NEAR(point[2], expected, 1e-3);
}

TEST_F(GroundClampTest, SamplerMissKeepsThePreviousPostHeight)
{
    // Ground only under the first columns of page (0, 0): the other posts keep the last height found.
    load(makeSurface(0.6, 4, [](double x, double) { return 3.0 + x; }));
    // The posts stand at x = 0, 0.5 and 1.0, and the ground ends at 0.6. The third would be at 4.0
    // if the slope went on, so 3.5 can only be carried over from its neighbour.
    utility::Grid2d<float> grid(3, 2);
    terrain->getHeightMapManager()->getHeightSampler()->sample(gmtl::Vec3d(0.0, 0.0, 0.0), 0.5f, 0.5f, grid);
    EXPECT_NEAR(grid(0, 0), 3.0f, 1e-5);
    EXPECT_NEAR(grid(1, 0), 3.5f, 1e-5);
    EXPECT_NEAR(grid(2, 0), 3.5f, 1e-5) << "a miss keeps the previous post";
    // A hit at the start of the second row replaces the carried 3.5.
    EXPECT_NEAR(grid(0, 1), 3.0f, 1e-5);
    EXPECT_NEAR(grid(2, 1), 3.5f, 1e-5);
}

TEST_F(GroundClampTest, GridSpacingAndItsDegenerateCounts)
{
    logging::testing::LogCapture log({"terrain"});
    // Spacing is the size divided by the gaps, one fewer than the posts: 100 m over 11 columns
    // gives 10 m. With one post or none there is no gap to divide by, so the spacing is zero and
    // each such axis warns once.
    const struct
    {
        unsigned columns, rows;
        double spacingX, spacingY;
        int warnings;
    } cases[] = {{11, 11, 10.0, 5.0, 0}, {2, 3, 100.0, 25.0, 0}, {1, 11, 0.0, 5.0, 1}, {0, 0, 0.0, 0.0, 2}};
    for (const auto& c : cases)
    {
        log.clear();
        // Starting at -1 exposes an output that is never written, as zero is a valid answer in the
        // degenerate cases.
        double sx = -1, sy = -1, sizeX = -1, sizeY = -1;
        terrain->calculateGridSpacing(gmtl::Vec3d(150, 0, 0), gmtl::Vec3d(0, 70, 0), gmtl::Vec3d(50, 20, 0),
                                      c.columns, c.rows, sx, sy, sizeX, sizeY);
        // Sizes are differences along one axis, 150 - 50 and 70 - 20, and not the lengths of the
        // slanted edges. They are filled in even when the spacing is zero.
        EXPECT_DOUBLE_EQ(sizeX, 100.0);
        EXPECT_DOUBLE_EQ(sizeY, 50.0);
        EXPECT_DOUBLE_EQ(sx, c.spacingX) << c.columns;
        EXPECT_DOUBLE_EQ(sy, c.spacingY) << c.rows;
        EXPECT_EQ(int(log.messages("terrain", logging::LEVEL_WARN).size()), c.warnings) << c.columns;
    }
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
