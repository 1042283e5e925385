// The host's decal runs: between frames, at their interval, only while nothing digs and a decal directory
// is set, the pages that differ from the loaded terrain are written; the next frame waits for the run.
#include "host/DecalRuns.h"

#include "platform/dt/HeightMap.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/tests/ScratchFolder.h"
#include "terrain/tests/TerrainFixture.h"
#include "utils/CoreConfiguration.h"

#include <filesystem>

namespace quorvis
{
namespace host
{
namespace
{

namespace fs = std::filesystem;
using Index = dt::DynamicTerrainPageIndex;
using terrain::DigUpdateCallback;

class DecalRunsTest : public terrain::test::TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        load(terrain::test::makeFlat(200.0, 0.0));
        terrain::OsgHeightMapManager* heights = terrain->getHeightMapManager();
        dt::HeightMap* dug = heights->getOrCreateHeightMap(Index(0, 0));
        heights->getOrCreateHeightMap(Index(1, 0));
        dug->changePostHeight(4, 4, -0.2f);
        heights->commit();
        callback = new DigUpdateCallback(nullptr, terrain, nullptr);
        utility::CoreConfiguration::setDecalPath(scratch.path.string() + "/");
    }
    void TearDown() override
    {
        utility::CoreConfiguration::setDecalPath("");
        terrain->removeChild(callback->getModifierGeometry());
        callback = nullptr;
        TerrainTest::TearDown();
    }
    /// One frame's hooks: the wait before the frame, the start after it.
    static void betweenFrames(DecalRuns& runs)
    {
        runs.frameUpdate();
        runs.postFrameUpdate();
    }

    terrain::test::ScratchFolder scratch{"decal_runs"};
    osg::ref_ptr<DigUpdateCallback> callback;
};

TEST_F(DecalRunsTest, ChangedPagesAreWrittenBetweenFramesWhileNothingDigs)
{
    EXPECT_EQ(DecalRuns::changedPages(), std::set<Index>{Index(0, 0)});
    DecalRuns runs(*callback, 0.0);
    for (DigUpdateCallback::ACTION digging : {DigUpdateCallback::PUSH_DOWN, DigUpdateCallback::POUR})
    {
        callback->enable(digging);
        betweenFrames(runs);
    }
    runs.frameUpdate();
    EXPECT_EQ(runs.getRunCount(), 0u);
    EXPECT_FALSE(fs::exists(scratch / "0_0"));

    callback->enable(DigUpdateCallback::SHOW_MODIFIER);
    betweenFrames(runs);
    runs.frameUpdate(); // the next frame waits for the run
    EXPECT_EQ(runs.getRunCount(), 1u);
    EXPECT_TRUE(fs::exists(scratch / "0_0/0.png"));
    EXPECT_TRUE(fs::exists(scratch / "0_0/loc.txt"));
    EXPECT_FALSE(fs::exists(scratch / "1_0")) << "unchanged pages get no decal";
    callback->enable(DigUpdateCallback::NONE);
    betweenFrames(runs);
    runs.frameUpdate();
    EXPECT_TRUE(fs::exists(scratch / "0_0/1.png"));
}

TEST_F(DecalRunsTest, NoRunBeforeTheIntervalOrWithoutADecalDirectory)
{
    DecalRuns hourly(*callback, 3600.0);
    betweenFrames(hourly);
    hourly.frameUpdate();
    EXPECT_EQ(hourly.getRunCount(), 0u);

    utility::CoreConfiguration::setDecalPath("");
    DecalRuns runs(*callback, 0.0);
    betweenFrames(runs);
    runs.frameUpdate();
    EXPECT_EQ(runs.getRunCount(), 0u);
}

} // namespace
} // namespace host
} // namespace quorvis
