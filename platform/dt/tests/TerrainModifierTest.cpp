// Placing a tool: a moved copy with its entrance, ray-cast points and settings.
#include "platform/dt/tests/TerrainFixture.h"

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

// Moves a box with half sizes 1.0, 0.5 and 0.3 by (10, 20, 5), so its corner (-1, -0.5, 0.3) must
// land at (9, 19.5, 5.3).
TEST(TerrainModifierTest, TransformByMovesACopyAndKeepsClosedEntrancesClosed)
{
    TerrainModifier tool = makeBox(gmtl::Vec3d(0, 0, 0), 1.0, 0.5, 0.3);
    tool.addRayCastPoint(gmtl::Vec3d(0.5, -0.5, 0.3));
    // 1.5 lies above the range and reads back as 1.0; the placed copy must carry the limited
    // value.
    tool.setCompactionPercentage(1.5f);
    tool.setRemoveTerrain(true);
    EXPECT_FLOAT_EQ(tool.getCompactionPercentage(), 1.0f);

    const TerrainModifier placed = tool.transformBy(translation(10.0, 20.0, 5.0));
    EXPECT_EQ(tool.getTriangle(0)[0], gmtl::Vec3d(-1.0, -0.5, 0.3)) << "the original stays put";
    EXPECT_EQ(placed.getTriangle(0)[0], gmtl::Vec3d(9.0, 19.5, 5.3));
    EXPECT_EQ(placed.getGranularEntrance(0).second, gmtl::Vec3d(11.0, 19.5, 5.3));
    EXPECT_EQ(placed.getRayCastPoints()[0], gmtl::Vec3d(10.5, 19.5, 5.3));
    // The box reaches 0.3 below its centre, which is now at height 5.
    EXPECT_EQ(placed.getLowestPoint()[2], 4.7);
    EXPECT_TRUE(placed.getRemoveTerrain());
    EXPECT_FLOAT_EQ(placed.getCompactionPercentage(), 1.0f);
    EXPECT_TRUE(placed.hasOpenGranularEntrance());

    TerrainModifier closed = tool;
    const gmtl::Vec3d far(1e5, 1e5, 1e5);
    // Two equal ends make the entrance closed. The half turn would send this point to (1e5, -1e5,
    // -1e5), so finding it unchanged shows that a closed entrance is not transformed.
    closed.setGranularEntrance({far, far});
    const TerrainModifier moved = closed.transformBy(upsideDownAbout(gmtl::Vec3d(0, 0, 0)));
    EXPECT_FALSE(moved.hasOpenGranularEntrance());
    EXPECT_EQ(moved.getGranularEntrance(0).first, far);
    EXPECT_FALSE(TerrainModifier().hasOpenGranularEntrance());
    EXPECT_EQ(TerrainModifier().getLowestPoint(), gmtl::Vec3d(0, 0, 0));
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
