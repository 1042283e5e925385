// Soil keeps its mass: solids and water through digging, carrying, dumping, pressing, pouring and sliding,
// with heights that follow the soil's own volume; faces stand or fail by their critical height.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilProfile.h"

#include <algorithm>

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

// Posts -8..72 in both directions: the ground every operation below reaches.
constexpr int64_t kLo = -8;
constexpr int64_t kHi = 72;

struct Mass
{
    double solids = 0.0;
    double water = 0.0;
};

class SoilMassTest : public TerrainTest
{
protected:
    void useProfile(const std::string& name)
    {
        useGround([](double, double) { return 1.0f; }, true);
        soil->setCurrentSoilProfile(name);
        ASSERT_EQ(soil->getCurrentSoilProfile()->getName(), name);
        // Soil and height pages for the whole ground, so that the sums below create nothing new.
        for (int64_t j = kLo; j <= kHi + 16; j += 16)
            for (int64_t i = kLo; i <= kHi + 16; i += 16)
                heights->getPostHeight(i, j);
    }
    const SoilParameters& parameters() const { return soil->getCurrentSoilProfile()->getParameters(); }

    /// Solids and water in the columns of the ground (kg), each shared post once, plus what a tool holds
    /// as the granular segment.
    Mass mass(bool withTool = true)
    {
        Mass m;
        const float area = heights->getPostArea();
        for (int64_t j = kLo; j <= kHi; ++j)
            for (int64_t i = kLo; i <= kHi; ++i)
            {
                const DynamicTerrainPagePost at = soil->toPagePost(i, j);
                const SoilAttributeMap* page = soil->getOrCreateSoilAttributeMap(at.index);
                for (const SoilAttributeSegment& s : page->getPost(at.column, at.row).getSegments())
                {
                    m.solids += s.getDryMass(area);
                    m.water += s.getWaterMass(area);
                }
            }
        if (withTool && soil->getGranularAttributeSegment().valid())
        {
            m.solids += soil->getGranularAttributeSegment().getDryMass(area);
            m.water += soil->getGranularAttributeSegment().getWaterMass(area);
        }
        return m;
    }
    /// Sum of the undisturbed surface times the post area.
    double undisturbedVolume()
    {
        double sum = 0.0;
        for (int64_t j = kLo; j <= kHi; ++j)
            for (int64_t i = kLo; i <= kHi; ++i)
            {
                const DynamicTerrainPagePost at = heights->toPagePost(i, j);
                sum += heights->getHeightMap(at.index)->getUndisturbedHeights()(at.column, at.row);
            }
        return sum * heights->getPostArea();
    }
    double volume() { return heights->getVolume(kLo, kLo, kHi, kHi); }
    void settle(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            heights->processGranularDisplacement(0.016f, TerrainModifier(), nullptr, nullptr, nullptr);
        heights->commit();
    }
};

void expectSameMass(const Mass& before, const Mass& after, const char* step)
{
    EXPECT_NEAR(after.solids, before.solids, 1e-4 * before.solids) << step;
    EXPECT_NEAR(after.water, before.water, 1e-4 * before.water) << step;
}

const char* const kProfiles[] = {"default", "clay", "sand", "silt"};

TEST_F(SoilMassTest, DigCarryAndDumpKeepTheSoilAndDugSoilSwellsAsItsProfileSays)
{
    for (const char* name : kProfiles)
    {
        SCOPED_TRACE(name);
        useProfile(name);
        const float down[3] = {0.0f, 0.0f, -1.0f};
        const Mass before = mass();
        const double ground = volume();

        // One frame of an open 2 m bucket 0.2 m deep in undisturbed ground: what it holds is the bank
        // volume swollen by the profile's swell.
        float amount = 0.0f;
        heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(6.0, 6.0, 1.1), 1.0, 0.5, 0.3), down,
                                             nullptr, &amount);
        heights->commit();
        ASSERT_GT(amount, 0.0f);
        const double bank = ground - volume();
        EXPECT_NEAR(amount * heights->getPostArea(), bank * (1.0 + parameters().swell), 1e-4);
        expectSameMass(before, mass(), "dig");

        // Carried above the ground and turned over: it runs out and comes to rest as loose soil.
        const gmtl::Vec3d above(9.0, 9.0, 4.0);
        const TerrainModifier upturned = makeBox(above, 1.0, 0.5, 0.3).transformBy(upsideDownAbout(above));
        for (int frame = 0; frame < 100 && amount > 0.0f; ++frame)
            heights->processGranularDisplacement(0.05f, upturned, down, nullptr, &amount);
        heights->commit();
        EXPECT_EQ(amount, 0.0f);
        expectSameMass(before, mass(), "dump");
        EXPECT_NEAR(volume() - ground, bank * parameters().swell, 1e-3) << "the ground grew by the swell";
    }
}

TEST_F(SoilMassTest, PushDownPressesTheSoilItDisplacesAndPushesTheRestAside)
{
    for (const char* name : kProfiles)
        for (const float share : {1.0f, 0.5f, 0.0f})
        {
            SCOPED_TRACE(std::string(name) + " compaction " + std::to_string(share));
            useProfile(name);
            const Mass before = mass();
            const double ground = volume();
            TerrainModifier box = makeBox(gmtl::Vec3d(8.0, 8.0, 1.4), 0.5, 0.5, 0.5);
            box.setCompactionPercentage(share);
            const TerrainModifiedResult result = heights->pushDownTerrain(box, false);
            heights->commit();
            const double pressed = -heights->getPostArea() * result.heightChange;
            expectSameMass(before, mass(), "press");
            EXPECT_NEAR(heights->getPostHeight(32, 32), 0.9, 1e-5) << "the tool's underside";
            const SoilAttributeMap* page = soil->getSoilAttributeMap(DynamicTerrainPageIndex(2, 2));
            const SoilAttributeSegment& under = page->getPost(0, 0).getTopSegment();
            // The share pressed aside swells like dug soil; the rest went into the ground below, unless
            // water fills its voids, when that too goes aside.
            const double aside = -pressed + (1.0 - share) * pressed * (1.0 + parameters().swell);
            if (share == 0.0f || under.getDegreeOfCompaction() == 1.0f)
                EXPECT_NEAR(volume() - ground, aside, 1e-3);
            else
                EXPECT_GT(volume() - ground, aside);
            // Pressed to full compaction, or as far as the water in the voids lets it (wet clay).
            const bool drained = under.getDegreeOfCompaction() == 1.0f;
            if (share > 0.0f)
                EXPECT_TRUE(drained || under.getDegreeOfSaturation() > 0.999f);
            else
                EXPECT_FLOAT_EQ(under.getDegreeOfCompaction(),
                                soil->getCurrentSoilProfile()->getBankCompaction(under.getClayPercentage()));
            // The berm is the pressed soil, loose: the profile's top layer, not the pour composition.
            if (share < 1.0f)
            {
                const SoilAttributeSegment& berm = page->getPost(3, 0).getTopSegment();
                const SoilAttributeSegment& top = soil->getCurrentSoilProfile()->getLayers().front();
                EXPECT_TRUE(berm.isLoose());
                EXPECT_NEAR(berm.getClayPercentage(), top.getClayPercentage(), 1e-4);
                EXPECT_NEAR(berm.getSandPercentage(), top.getSandPercentage(), 1e-4);
            }
        }
}

TEST_F(SoilMassTest, PouredSoilAddsItsOwnMassAndVolume)
{
    for (const char* name : kProfiles)
    {
        SCOPED_TRACE(name);
        useProfile(name);
        const Mass before = mass();
        const double ground = volume();
        heights->pour(gmtl::Vec3d(8.0, 8.0, 0.0), 1.5, 1.0f);
        settle(5);
        const SoilAttributeSegment poured = soil->getPourSegment(1.0f / heights->getPostArea());
        const Mass after = mass();
        EXPECT_NEAR(after.solids - before.solids, poured.getDryMass(heights->getPostArea()),
                    1e-4 * before.solids);
        EXPECT_NEAR(after.water - before.water, poured.getWaterMass(heights->getPostArea()),
                    1e-4 * before.water);
        EXPECT_NEAR(volume() - ground, 1.0, 2e-3);
    }
}

TEST_F(SoilMassTest, SoilSlidingAfterACutKeepsItsMassAndSwellsWhereTheBankFailed)
{
    for (const char* name : kProfiles)
    {
        SCOPED_TRACE(name);
        useProfile(name);
        // A trench 1.5 m deep cut out of the ground (the soil removed with it).
        TerrainModifier blade = makeBox(gmtl::Vec3d(8.0, 8.0, 1.0 - 1.5 + 1.0), 1.0, 2.0, 1.0);
        blade.setRemoveTerrain(true);
        heights->pushDownTerrain(blade, false);
        heights->commit();
        const Mass before = mass();
        const double ground = volume();
        const double bank = undisturbedVolume();
        settle(60);
        expectSameMass(before, mass(), "slide");
        const double failed = bank - undisturbedVolume();
        EXPECT_NEAR(volume() - ground, failed * parameters().swell, 2e-3 + 1e-3 * failed);
        if (parameters().getCriticalHeight() < 1.5f)
            EXPECT_GT(failed, 0.05) << "the walls failed";
        else
            EXPECT_NEAR(failed, 0.0, 1e-9) << "the walls stand";
    }
}

// Drop of the steepest face along row j: consecutive steps steeper than the repose slope.
double highestFace(HeightMapManager& heights, int64_t j, int64_t i0, int64_t i1, double repose)
{
    const double step = repose * heights.getPostSpacing()[0] * (1.0 + 1e-3) + 1e-5;
    double highest = 0.0, run = 0.0;
    int sign = 0;
    for (int64_t i = i0; i < i1; ++i)
    {
        const double d = heights.getPostHeight(i, j) - heights.getPostHeight(i + 1, j);
        const int s = d > 0.0 ? 1 : -1;
        if (std::fabs(d) <= step)
            run = 0.0, sign = 0;
        else if (s == sign)
            run += std::fabs(d);
        else
            run = std::fabs(d), sign = s;
        highest = std::max(highest, run);
    }
    return highest;
}

struct TrenchCase
{
    const char* profile;
    double depth;
    bool stands;
};

TEST_F(SoilMassTest, AVerticalCutStandsBelowItsCriticalHeightAndFailsToTheReposeAngleAbove)
{
    // H_c = 4 c / gamma * tan(45 + phi / 2), from the profile file:
    // sand: 4 * 1.04 / 16.0 * tan(59 deg)   = 0.260 * 1.664 = 0.433 m, so a 2 m wall fails;
    // clay: 4 * 4.14 / 19.5 * tan(51.5 deg) = 0.849 * 1.257 = 1.068 m, so a 1 m wall stands.
    const TrenchCase cases[] = {{"sand", 2.0, false}, {"clay", 1.0, true}};
    const double expected[] = {0.433, 1.068};
    for (std::size_t n = 0; n < 2; ++n)
    {
        const TrenchCase& c = cases[n];
        SCOPED_TRACE(c.profile);
        useProfile(c.profile);
        EXPECT_NEAR(parameters().getCriticalHeight(), expected[n], 1e-3);
        // A trench 4 m wide along y, its walls at x = 6 m and x = 10 m.
        TerrainModifier blade = makeBox(gmtl::Vec3d(8.0, 8.0, 1.0 - c.depth + 1.0), 2.0, 4.0, 1.0);
        blade.setRemoveTerrain(true);
        heights->pushDownTerrain(blade, false);
        settle(100);
        const double repose = parameters().getReposeSlope();
        if (c.stands)
        {
            EXPECT_FLOAT_EQ(heights->getPostHeight(23, 32), 1.0f) << "the wall's top is untouched";
            EXPECT_NEAR(heights->getPostHeight(24, 32), 1.0 - c.depth, 1e-5) << "and its foot";
            continue;
        }
        // The wall has gone back to a slope at the repose angle; what still stands steeper is lower than
        // the critical height.
        EXPECT_LT(heights->getPostHeight(23, 32), 0.9f);
        EXPECT_LT(highestFace(*heights, 32, 0, 64, repose), parameters().getCriticalHeight());
        const double top = heights->getPostHeight(10, 32);
        EXPECT_FLOAT_EQ(float(top), 1.0f) << "ground far from the wall stays";
        // Where the slope meets the ground and the trench floor, measured along the row.
        int64_t crest = 24, toe = 24;
        for (int64_t i = 24; i >= 0 && heights->getPostHeight(i, 32) < 1.0f - 1e-3f; --i)
            crest = i;
        const double floor = heights->getPostHeight(32, 32);
        for (int64_t i = crest; i <= 32 && heights->getPostHeight(i, 32) > floor + 1e-3; ++i)
            toe = i;
        const double slope = (1.0 - floor) / ((toe - crest + 1) * heights->getPostSpacing()[0]);
        EXPECT_NEAR(slope, repose, 0.25 * repose);
    }
}

TEST_F(SoilMassTest, LargePoursSettleToTheReposeAngleOverBoundedFrames)
{
    struct PourCase
    {
        const char* name;
        bool layers;      // soil attributes followed
        float saturation; // of the poured soil
        float volume;     // m^3
        int frames;       // frames allowed to reach the slope
    };
    // Each frame makes a bounded number of transfers; the rest of the heap settles in the frames after.
    const PourCase cases[] = {{"200 m^3 of dry soil", false, 0.3f, 200.0f, 120},
                              {"liquid soil spreads flatter", true, 1.0f, 5.0f, 120}};
    for (const PourCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        useProfile("default");
        soil->setAttributesEnabled(c.layers);
        soil->setPourDegreeOfSaturation(c.saturation);
        const double slope = c.saturation < 1.0f ? parameters().getReposeSlope()
                                                 : std::tan(5.0 * 3.14159265358979 / 180.0); // 5 degrees
        heights->pour(gmtl::Vec3d(8.0, 8.0, 0.0), 3.0, c.volume);
        auto steepest = [&]()
        {
            const double s = heights->getPostSpacing()[0];
            double worst = 0.0;
            for (int64_t j = -60; j <= 90; j += 3)
                for (int64_t i = -60; i <= 90; ++i)
                    worst = std::max(
                        worst,
                        std::fabs(heights->getPostHeight(i, j) - heights->getPostHeight(i + 1, j)) / s);
            return worst;
        };
        if (c.volume > 100.0f)
        {
            EXPECT_GT(steepest(), slope + 0.1) << "one frame does not settle it";
        }
        int frames = 0;
        while (frames < c.frames && steepest() > slope + 1e-3)
            for (int k = 0; k < 5; ++k, ++frames)
                heights->processGranularDisplacement(0.016f, TerrainModifier(), nullptr, nullptr, nullptr);
        EXPECT_LE(steepest(), slope + 1e-3) << "after " << frames << " frames";
    }
}

TEST_F(SoilMassTest, AnOpenToolHoldsWhatFitsAndPushesTheRestAhead)
{
    useProfile("default");
    const float ahead[3] = {1.0f, 0.0f, 0.0f};
    // A low box, 0.1 m inside, dragged 0.3 m deep: 25 posts of 0.1 m fit, the rest goes ahead of it.
    const TerrainModifier tool = makeBox(gmtl::Vec3d(8.0, 8.0, 0.75), 0.5, 0.5, 0.05);
    const Mass before = mass();
    float amount = 0.0f;
    heights->processGranularDisplacement(0.016f, tool, ahead, nullptr, &amount);
    heights->commit();
    EXPECT_NEAR(amount, 25 * 0.1, 1e-4);
    EXPECT_GT(heights->getPostHeight(32 + 3, 32), 1.0f) << "pushed ahead";
    expectSameMass(before, mass(), "hold and push");
    // Full: nothing more goes in.
    heights->processGranularDisplacement(0.016f, tool.transformBy(translation(0.25, 0.0, -0.05)), ahead,
                                         nullptr, &amount);
    EXPECT_NEAR(amount, 25 * 0.1, 1e-4);
}

TEST_F(SoilMassTest, LooseAndCompactionMeanTheSameOnHeightAndSoilPages)
{
    useProfile("default");
    const SoilAttributeMap* soilPage = soil->getOrCreateSoilAttributeMap(DynamicTerrainPageIndex(0, 0));
    const HeightMap* heightPage = heights->getHeightMap(DynamicTerrainPageIndex(0, 0));
    const float bank = soil->getCurrentSoilProfile()->getLayers().front().getDegreeOfCompaction();
    struct Expect
    {
        const char* name;
        uint32_t c, r;
        float loose; // < 0: more than zero
        float compaction;
    };
    // Untouched ground, then a dug post, a poured one and a pressed one.
    float amount = 0.0f;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(1.0, 1.0, 1.4), 0.25, 0.25, 0.5), down,
                                         nullptr, &amount);
    heights->pour(gmtl::Vec3d(3.0, 1.0, 0.0), 0.0, 0.01f);
    TerrainModifier press = makeBox(gmtl::Vec3d(1.0, 3.0, 1.45), 0.25, 0.25, 0.5);
    press.setCompactionPercentage(1.0f);
    heights->pushDownTerrain(press);
    heights->commit();
    const Expect expects[] = {{"untouched", 10, 10, 0.0f, bank},
                              {"dug (bank soil below)", 4, 4, 0.0f, bank},
                              {"poured", 12, 4, -1.0f, 0.0f},
                              {"pressed", 4, 12, 0.0f, 1.0f}};
    for (const Expect& e : expects)
    {
        SCOPED_TRACE(e.name);
        EXPECT_FLOAT_EQ(heightPage->getSoilCompaction(e.c, e.r), soilPage->getSoilCompaction(e.c, e.r));
        EXPECT_NEAR(soilPage->getSoilCompaction(e.c, e.r), e.compaction, 1e-5);
        if (e.loose < 0.0f)
            EXPECT_GT(heightPage->getLooseSoilOffset(e.c, e.r), 0.1f);
        else
            EXPECT_NEAR(heightPage->getLooseSoilOffset(e.c, e.r), e.loose, 1e-5);
        EXPECT_NEAR(soilPage->getLooseSoilOffset(e.c, e.r), heightPage->getLooseSoilOffset(e.c, e.r), 1e-4);
    }
    // Heights alone tell loose from undisturbed ground the same way.
    soil->setAttributesEnabled(false);
    EXPECT_FLOAT_EQ(heightPage->getSoilCompaction(10, 10), bank);
    EXPECT_FLOAT_EQ(heightPage->getSoilCompaction(12, 4), 0.0f);
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
