// Earth moving on the post grid: push-down, cutting into a tool, spilling, pouring and sliding.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/PostWorkspace.h"

#include <algorithm>
#include <map>

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

// Heights are floats: each written post rounds by at most half an ulp (6e-8 m near 1 m). A sequence below
// writes a few thousand posts of 0.0625 m^2, which bounds the drift well under this.
constexpr double kVolumeTolerance = 2.0e-4;

// Posts 0..63 in both directions: 16 x 16 m, four pages a side.
constexpr int64_t kLo = -8;
constexpr int64_t kHi = 72;

class SoilMovementTest : public TerrainTest
{
protected:
    /// Dug undisturbed ground of the terrain's profile takes this much more room (heights alone).
    double swell() const { return 1.0 + soil->getCurrentSoilProfile()->getParameters().swell; }
};

struct PushCase
{
    const char* name;
    float compaction;
    bool removeTerrain;
    double bermShare; // share of the pressed bank volume pressed aside, where it swells
};

TEST_F(SoilMovementTest, PushDownKeepsOrRemovesThePressedVolumeAsItsSettingsSay)
{
    const PushCase cases[] = {
        {"berm takes it all", 0.0f, false, 1.0},
        {"half compacted", 0.5f, false, 0.5},
        {"fully compacted", 1.0f, false, 0.0},
        {"removed", 0.0f, true, 0.0},
    };
    for (const PushCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        useGround([](double, double) { return 1.0f; });
        // A 1 m box pressed 0.1 m into level ground at 1 m: its underside is at 0.9 m.
        TerrainModifier box = makeBox(gmtl::Vec3d(8.0, 8.0, 1.4), 0.5, 0.5, 0.5);
        box.setCompactionPercentage(c.compaction);
        box.setRemoveTerrain(c.removeTerrain);
        const double before = volume(kLo, kLo, kHi, kHi);
        const TerrainModifiedResult result = heights->pushDownTerrain(box, false);
        // 5 x 5 posts lie under a 1 m square at 0.25 m spacing.
        EXPECT_EQ(result.postsTouched, 25u);
        EXPECT_NEAR(result.heightChange, -0.1 * 25, 1e-5);
        const double pressed = -heights->getPostArea() * result.heightChange;
        // Heights alone cannot keep the compacted share (soil layers do, see SoilMassTest).
        EXPECT_NEAR(volume(kLo, kLo, kHi, kHi) - before, (c.bermShare * swell() - 1.0) * pressed,
                    kVolumeTolerance);
        EXPECT_NEAR(heights->getPostHeight(32, 32), 0.9, 1e-6);
        const float ring = heights->getPostHeight(32 + 3, 32);
        if (c.bermShare > 0.0)
            EXPECT_GT(ring, 1.0f) << "the kept soil forms a berm beside the tool";
        else
            EXPECT_FLOAT_EQ(ring, 1.0f) << "no berm";
    }
}

TEST_F(SoilMovementTest, TestOnlyPushReportsTheSameButChangesNothing)
{
    useGround([](double x, double) { return float(0.2 * x); });
    const TerrainModifier box = makeBox(gmtl::Vec3d(6.0, 6.0, 1.0), 0.5, 0.5, 0.5);
    heights->pushDownTerrain(box, true); // creates the pages
    heights->commit();
    std::map<DynamicTerrainPageIndex, std::vector<float>> snapshot;
    for (const auto& [index, page] : heights->getHeightMaps())
        snapshot[index] = page->getHeights().getValues();

    const TerrainModifiedResult test = heights->pushDownTerrain(box, true);
    for (const auto& [index, page] : heights->getHeightMaps())
    {
        EXPECT_EQ(page->getHeights().getValues(), snapshot[index]);
        EXPECT_FALSE(page->getDirty());
    }
    const TerrainModifiedResult real = heights->pushDownTerrain(box, false);
    EXPECT_GT(test.postsTouched, 0u);
    EXPECT_EQ(test.postsTouched, real.postsTouched);
    EXPECT_FLOAT_EQ(test.heightChange, real.heightChange);
}

TEST_F(SoilMovementTest, PushDownReportsTheDeepestContactsInTheRoomGiven)
{
    useGround([](double x, double) { return float(0.1 * x); });
    TerrainModifiedResult result(2);
    heights->pushDownTerrain(makeBox(gmtl::Vec3d(8.0, 8.0, 1.0), 0.5, 0.5, 0.5), result, true);
    ASSERT_EQ(result.contactPoints.size(), 2u);
    // The ground rises to the east, so the deepest contacts lie on the east edge of the tool.
    for (const TerrainContactPoint& p : result.contactPoints.getPoints())
    {
        EXPECT_NEAR(p.position[0], 8.5, 1e-9);
        EXPECT_NEAR(p.depth, 0.85 - 0.5, 1e-5);
    }
}

TEST_F(SoilMovementTest, LooseSoilKeepsItsVolumeOverCuttingCarryingSpillingSlidingAndPouring)
{
    useGround([](double x, double y) { return float(0.5 + 0.05 * x + 0.02 * y); });
    // Loose ground down to 3 m below the surface: moving it changes no volume.
    for (int64_t j = kLo - 30; j <= kHi + 30; j += 16)
        for (int64_t i = kLo - 30; i <= kHi + 30; i += 16)
            heights->getPostHeight(i, j);
    for (const auto& entry : heights->getHeightMaps())
        for (float& h : entry.second->getUndisturbedHeights().getValues())
            h -= 3.0f;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    const float ahead[3] = {1.0f, 0.0f, 0.0f};
    float amount = 0.0f;
    double poured = 0.0;
    const double before = volume(kLo, kLo, kHi, kHi);
    auto check = [&](const char* step)
    {
        const double now = volume(kLo, kLo, kHi, kHi) + double(amount) * heights->getPostArea() - poured;
        EXPECT_NEAR(now, before, kVolumeTolerance) << step;
    };

    // Drag an open 2 m bucket through the ground, lower each frame.
    for (int frame = 0; frame < 8; ++frame)
    {
        const gmtl::Vec3d centre(4.0 + 0.3 * frame, 6.0, 0.9 - 0.05 * frame);
        heights->processGranularDisplacement(0.016f, makeBox(centre, 1.0, 0.5, 0.3), ahead, nullptr, &amount);
        heights->commit();
        check("cut");
    }
    EXPECT_GT(amount, 10.0f) << "the bucket took soil in";
    const float full = amount;

    // Carry it above the ground: nothing changes.
    const TerrainModifier carried = makeBox(gmtl::Vec3d(9.0, 9.0, 5.0), 1.0, 0.5, 0.3);
    heights->processGranularDisplacement(0.016f, carried, down, nullptr, &amount);
    EXPECT_FLOAT_EQ(amount, full);
    check("carry");

    // Turn it over: the soil runs out over a few frames and slides off its heap.
    const TerrainModifier upturned = carried.transformBy(upsideDownAbout(gmtl::Vec3d(9.0, 9.0, 5.0)));
    for (int frame = 0; frame < 200 && amount > 0.0f; ++frame)
    {
        heights->processGranularDisplacement(0.05f, upturned, down, nullptr, &amount);
        heights->commit();
    }
    EXPECT_EQ(amount, 0.0f);
    check("spill");

    // A closed blade pushes soil ahead instead of taking it.
    TerrainModifier blade = makeBox(gmtl::Vec3d(12.0, 4.0, 0.8), 0.5, 1.0, 0.4);
    const gmtl::Vec3d closed(1e5, 1e5, 1e5);
    blade.setGranularEntrance({closed, closed});
    heights->processGranularDisplacement(0.016f, blade, ahead, nullptr, &amount);
    EXPECT_EQ(amount, 0.0f);
    check("blade");

    heights->pour(gmtl::Vec3d(5.0, 10.0, 0.0), 2.0, 0.75f);
    poured += 0.75;
    check("pour");

    const TerrainModifier nothing;
    heights->processGranularDisplacement(0.016f, nothing, down, nullptr, nullptr);
    check("settle");
}

TEST_F(SoilMovementTest, AnOpenToolWithoutAnAmountToHoldSoilPushesItAside)
{
    useGround([](double, double) { return 1.0f; });
    const float ahead[3] = {1.0f, 0.0f, 0.0f};
    const double before = volume(kLo, kLo, kHi, kHi);
    heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(8.0, 8.0, 1.3), 0.5, 0.5, 0.5), ahead,
                                         nullptr, nullptr);
    EXPECT_NEAR(heights->getPostHeight(32, 32), 0.8, 1e-6) << "the tool still cuts";
    // 25 posts cut 0.2 m deep into undisturbed ground, which swells as it goes aside.
    const double cut = 25 * 0.2 * heights->getPostArea();
    EXPECT_NEAR(volume(kLo, kLo, kHi, kHi), before + cut * (swell() - 1.0), kVolumeTolerance)
        << "and the soil stays on the ground";
}

TEST_F(SoilMovementTest, PourAddsItsVolumeAsALooseCone)
{
    const double before = volume(kLo, kLo, kHi, kHi);
    heights->pour(gmtl::Vec3d(8.0, 8.0, 0.0), 1.5, 1.0f);
    EXPECT_NEAR(volume(kLo, kLo, kHi, kHi) - before, 1.0, kVolumeTolerance);
    const float centre = heights->getPostHeight(32, 32);
    EXPECT_GT(centre, heights->getPostHeight(36, 32));
    EXPECT_FLOAT_EQ(heights->getPostHeight(32 + 8, 32), 0.0f) << "nothing beyond the radius";
    const HeightMap* page = heights->getHeightMap(DynamicTerrainPageIndex(2, 2));
    ASSERT_NE(page, nullptr);
    EXPECT_FLOAT_EQ(DynamicTerrainManager::instance()->getLooseSoilOffset(page->getIndex(), 0, 0), centre);
}

/// Records what the erosion hook reports.
class ErosionRecorder : public HeightMapManager
{
public:
    using HeightMapManager::HeightMapManager;
    void erodeToPostCallback(bool slid, bool intoTool, float delta, const SoilAttributeSegment&,
                             const DynamicTerrainPagePost& post, float z) override
    {
        EXPECT_TRUE(slid);
        EXPECT_FALSE(intoTool);
        const gmtl::Vec3d at = toTerrainLocal(post);
        lost[{std::lround(at[0] / 0.25), std::lround(at[1] / 0.25)}] += delta;
        tops.push_back(z);
    }
    std::map<std::pair<long, long>, double> lost;
    std::vector<float> tops;
};

TEST_F(SoilMovementTest, ALooseStepCollapsesToTheAngleOfReposeAndReportsWhatLeftEachPost)
{
    useGround<ErosionRecorder>([](double, double) { return 0.0f; });
    auto* recorder = static_cast<ErosionRecorder*>(heights.get());
    // A 2 m step of loose soil along x = 8 m, over 8 m of y, on pages that hold it.
    const int64_t i0 = 0, i1 = 96, j0 = 0, j1 = 32;
    std::map<std::pair<long, long>, float> start;
    for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i)
            heights->getPostHeight(i, j);
    for (const auto& [index, page] : heights->getHeightMaps())
        for (uint32_t r = 0; r < page->getNumRows(); ++r)
            for (uint32_t c = 0; c < page->getNumColumns(); ++c)
                if (page->gridCoordToTerrainLocal(c, r, 0)[0] <= 8.0 + 1e-9)
                    page->setHeight(c, r, 2.0f, true, false, 0.0f);
    for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i)
            start[{long(i), long(j)}] = heights->getPostHeight(i, j);
    const double before = volume(i0 - 30, j0 - 30, i1 + 30, j1 + 30);

    heights->processGranularDisplacement(0.016f, TerrainModifier(), nullptr, nullptr, nullptr);

    // Every post that lost soil was reported once with exactly what it lost, from its old top.
    ASSERT_FALSE(recorder->lost.empty());
    for (const auto& [post, h0] : start)
    {
        const double loss = h0 - heights->getPostHeight(post.first, post.second);
        const auto reported = recorder->lost.find(post);
        if (loss > 1e-6)
        {
            ASSERT_NE(reported, recorder->lost.end()) << post.first << ", " << post.second;
            EXPECT_NEAR(reported->second, loss, 1e-5);
        }
    }
    for (float z : recorder->tops)
        EXPECT_LE(z, 2.0f + 1e-6);

    // Each call works within bounds; the collapse carries on over the next frames.
    for (int frame = 1; frame < 40; ++frame)
        heights->processGranularDisplacement(0.016f, TerrainModifier(), nullptr, nullptr, nullptr);
    EXPECT_NEAR(volume(i0 - 30, j0 - 30, i1 + 30, j1 + 30), before, kVolumeTolerance);
    const double repose = soil->getCurrentSoilProfile()->getParameters().getReposeSlope();
    const double s = heights->getPostSpacing()[0];
    const double slack = 1e-5;
    double steepest = 0.0;
    for (int64_t j = j0 - 20; j <= j1 + 20; ++j)
        for (int64_t i = i0 - 20; i <= i1 + 20; ++i)
        {
            const double h = heights->getPostHeight(i, j);
            steepest = std::max({steepest, std::fabs(h - heights->getPostHeight(i + 1, j)) / s,
                                 std::fabs(h - heights->getPostHeight(i, j + 1)) / s,
                                 std::fabs(h - heights->getPostHeight(i + 1, j + 1)) / (s * std::sqrt(2.0))});
        }
    EXPECT_LE(steepest, repose + slack);
    // A collapse, not a smoothing: the slope across the former edge stands at the angle of repose.
    const double acrossEdge = (heights->getPostHeight(30, 16) - heights->getPostHeight(34, 16)) / (4 * s);
    EXPECT_NEAR(acrossEdge, repose, 0.05);
    EXPECT_GT(heights->getPostHeight(33, 16), 0.0f);
    EXPECT_LT(heights->getPostHeight(32, 16), 2.0f);
}

TEST_F(SoilMovementTest, OpenToolTakesTheCutSoilAndRaisesItsSoilSurface)
{
    useGround([](double, double) { return 1.0f; });
    const float down[3] = {0.0f, 0.0f, -1.0f};
    float amount = 0.5f;
    std::vector<utility::Triangle> surface{
        utility::Triangle(gmtl::Vec3d(0, 0, 2), gmtl::Vec3d(1, 0, 2), gmtl::Vec3d(0, 1, 2))};
    // A 1 m box whose underside is 0.2 m below ground: 25 posts lose 0.2 m each.
    const float result = heights->processGranularDisplacement(
        0.016f, makeBox(gmtl::Vec3d(8.0, 8.0, 1.3), 0.5, 0.5, 0.5), down, &surface, &amount);
    // Undisturbed ground swells as it is dug.
    EXPECT_NEAR(amount, 0.5 + 25 * 0.2 * swell(), 1e-5);
    EXPECT_FLOAT_EQ(result, amount);
    // 5 post-heights of 0.0625 m^2 (swollen) spread over the 0.5 m^2 surface.
    EXPECT_NEAR(surface[0][0][2], 2.0 + 5.0 * swell() * 0.0625 / 0.5, 1e-6);
    EXPECT_NEAR(heights->getPostHeight(32, 32), 0.8, 1e-6);
}

TEST_F(SoilMovementTest, AnUpturnedToolSpillsUnderItsMouthAtALimitedRate)
{
    const float down[3] = {0.0f, 0.0f, -1.0f};
    const gmtl::Vec3d centre(8.0, 8.0, 3.0);
    const TerrainModifier upturned = makeBox(centre, 1.0, 0.5, 0.3).transformBy(upsideDownAbout(centre));
    float amount = 10.0f;
    const double before = volume(kLo, kLo, kHi, kHi);
    heights->processGranularDisplacement(0.05f, upturned, down, nullptr, &amount);
    const double spilled = HeightMapManager::SPILL_RATE * 0.05 / heights->getPostArea();
    EXPECT_NEAR(amount, 10.0 - spilled, 1e-4);
    EXPECT_NEAR(volume(kLo, kLo, kHi, kHi) - before, spilled * heights->getPostArea(), kVolumeTolerance);
    // The mouth is now the bottom edge on the +y side, at (8, 8.5); the heap stands under it.
    int64_t bestI = 0, bestJ = 0;
    float best = -1.0f;
    for (int64_t j = 16; j <= 48; ++j)
        for (int64_t i = 16; i <= 48; ++i)
            if (heights->getPostHeight(i, j) > best)
            {
                best = heights->getPostHeight(i, j);
                bestI = i;
                bestJ = j;
            }
    EXPECT_EQ(bestI, 32);
    EXPECT_EQ(bestJ, 34);
    // An upright tool keeps its soil.
    amount = 10.0f;
    heights->processGranularDisplacement(0.05f, makeBox(centre, 1.0, 0.5, 0.3), down, nullptr, &amount);
    EXPECT_FLOAT_EQ(amount, 10.0f);
}

TEST_F(SoilMovementTest, ToolsAndPoursThatAreNotNumbersOrAsLargeAsATownAreRefused)
{
    const double nan = std::nan("");
    TerrainModifier broken;
    broken.addTriangle(gmtl::Vec3d(nan, 0, -1), gmtl::Vec3d(1, 0, -1), gmtl::Vec3d(0, 1, -1));
    broken.addTriangle(gmtl::Vec3d(-5000, -5000, -1), gmtl::Vec3d(5000, -5000, -1), gmtl::Vec3d(0, 5000, -1));
    logging::testing::LogCapture log({"dt"});
    const TerrainModifiedResult result = heights->pushDownTerrain(broken);
    EXPECT_EQ(result.postsTouched, 0u);
    EXPECT_TRUE(log.contains("Skipping a tool triangle"));
    EXPECT_TRUE(heights->getHeightMaps().empty());

    logging::testing::LogCapture pourLog({"dt"});
    heights->pour(gmtl::Vec3d(0, 0, 0), 1e6, 1.0f);
    heights->pour(gmtl::Vec3d(nan, 0, 0), 1.0, 1.0f);
    EXPECT_TRUE(pourLog.contains("Refusing to pour"));
    EXPECT_TRUE(heights->getHeightMaps().empty());
}

TEST_F(SoilMovementTest, DiggingNeverMovesAPagesHeightStorage)
{
    HeightMap* page = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(2, 2));
    const float* storage = page->getHeights().getData();
    float amount = 0.0f;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(10.0, 10.0, 0.0), 1.0, 1.0, 0.3), down,
                                         nullptr, &amount);
    heights->pour(gmtl::Vec3d(10.0, 10.0, 0.0), 3.0, 2.0f);
    heights->commit();
    EXPECT_EQ(page->getHeights().getData(), storage);
    EXPECT_GT(amount, 0.0f);
}

TEST_F(SoilMovementTest, BorderPostsStayEqualInEveryPageThatHoldsThem)
{
    heights->pour(gmtl::Vec3d(4.0, 4.0, 0.0), 1.0, 0.5f);
    const HeightMap* a = heights->getHeightMap(DynamicTerrainPageIndex(0, 0));
    const HeightMap* b = heights->getHeightMap(DynamicTerrainPageIndex(1, 0));
    const HeightMap* c = heights->getHeightMap(DynamicTerrainPageIndex(0, 1));
    const HeightMap* d = heights->getHeightMap(DynamicTerrainPageIndex(1, 1));
    ASSERT_TRUE(a && b && c && d);
    EXPECT_GT(a->getHeight(16, 16), 0.0f);
    EXPECT_EQ(a->getHeight(16, 16), b->getHeight(0, 16));
    EXPECT_EQ(a->getHeight(16, 16), c->getHeight(16, 0));
    EXPECT_EQ(a->getHeight(16, 16), d->getHeight(0, 0));
    for (uint32_t r = 0; r < 17; ++r)
        EXPECT_EQ(a->getHeight(16, r), b->getHeight(0, r));

    // A page made later takes its border from the neighbours already there.
    heights->pour(gmtl::Vec3d(8.0, 2.0, 0.0), 0.6, 0.2f);
    heights->removePage(DynamicTerrainPageIndex(2, 0));
    const HeightMap* fresh = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(2, 0));
    EXPECT_EQ(fresh->getHeight(0, 8), b->getHeight(16, 8));
    EXPECT_GT(fresh->getHeight(0, 8), 0.0f);
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

TEST_F(SoilMovementTest, PushingAPostReachesEveryPageThatHoldsIt)
{
    HeightMap* a = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 0));
    const HeightMap* b = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(1, 0));
    const HeightMap* c = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 1));
    const HeightMap* d = heights->getOrCreateHeightMap(DynamicTerrainPageIndex(1, 1));
    a->push(gmtl::Vec3f(4.0f, 4.0f, 0.0f), 0.3f); // the corner post all four pages share
    a->push(gmtl::Vec3f(4.0f, 2.0f, 0.0f), -0.2f);
    for (const HeightMap* page : {static_cast<const HeightMap*>(a), b, c, d})
        EXPECT_FLOAT_EQ(page->getHeight(page == a || page == c ? 16 : 0, page == a || page == b ? 16 : 0),
                        0.3f);
    EXPECT_FLOAT_EQ(b->getHeight(0, 8), -0.2f);
    EXPECT_FLOAT_EQ(b->getUndisturbedHeights()(0, 8), -0.2f);
}

TEST_F(SoilMovementTest, ARemovedPageIsNotBroughtBackBySoilLeftToSettle)
{
    // A dig in the middle of page (1, 1) leaves posts to settle; the page then leaves the grid.
    float amount = 0.0f;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(6.0, 6.0, 0.0), 0.5, 0.5, 0.3), down,
                                         nullptr, &amount);
    heights->pour(gmtl::Vec3d(6.0, 6.0, 0.0), 1.0, 0.5f);
    const DynamicTerrainPageIndex dug(1, 1);
    HeightMap* page = heights->removePage(dug);
    ASSERT_NE(page, nullptr);
    heights->processGranularDisplacement(0.016f, TerrainModifier(), nullptr, nullptr, nullptr);
    EXPECT_EQ(heights->getHeightMap(dug), nullptr);
    heights->addHeightMap(dug, page); // the test's manager still owns it
}

/// Records the soil the erosion hook is handed.
class ErodedSoilRecorder : public HeightMapManager
{
public:
    using HeightMapManager::HeightMapManager;
    void erodeToPostCallback(bool, bool, float delta, const SoilAttributeSegment& segment,
                             const DynamicTerrainPagePost&, float) override
    {
        soil.push_back({delta, segment});
    }
    std::vector<std::pair<float, SoilAttributeSegment>> soil;
};

TEST_F(SoilMovementTest, TheErosionHookIsHandedTheSoilThatSlid)
{
    useGround<ErodedSoilRecorder>([](double, double) { return 0.0f; }, true);
    auto* recorder = static_cast<ErodedSoilRecorder*>(heights.get());
    soil->setCurrentSoilProfile("sand");
    // A heap of clay poured on sand ground; a hole dug beside it, too shallow for the sand to fail, lets
    // the clay slide.
    soil->setPourClayPercentage(0.8f);
    soil->setPourSiltPercentage(0.1f);
    soil->setPourSandPercentage(0.1f);
    heights->pour(gmtl::Vec3d(6.0, 6.0, 0.0), 1.0, 0.1f);
    float amount = 0.0f;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(6.75, 6.0, 0.0), 0.25, 0.5, 0.3), down,
                                         nullptr, &amount);
    recorder->soil.clear();
    // The tool gone, the heap slides into the hole.
    heights->processGranularDisplacement(0.016f, TerrainModifier(), nullptr, nullptr, nullptr);
    ASSERT_FALSE(recorder->soil.empty());
    for (const auto& [delta, segment] : recorder->soil)
    {
        ASSERT_TRUE(segment.valid());
        EXPECT_NEAR(segment.getClayPercentage(), 0.8f, 1e-4) << "the poured clay, not the sand beneath";
        EXPECT_GE(segment.getLength() + 1e-5f, delta) << "at least what the post lost in the end";
    }
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
