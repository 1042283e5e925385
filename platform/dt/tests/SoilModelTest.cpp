// Soil layers and columns: phase relations, digging and depositing layers, profiles, the soil last dug.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilProfile.h"

#include <cstdio>
#include <fstream>
#include <functional>

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

// Checks soil bottom-up: single layers against the phase relations, then columns that are dug and
// refilled, then profiles read from a file, and last the columns under a live terrain. The early
// tests build segments and posts directly, while the later ones drive the height manager and read
// the result back from the soil pages. The profile list is shared state behind SoilProfile's
// static functions, so load() and useBuiltIn() change what find() and all() return afterwards.
// Column tests rely on "default" being in that list, which holds for both the file and the
// built-in set.
TEST(SoilAttributeSegmentTest, PhaseRelationsHoldForLooseAndDenseSoil)
{
    // Silt stays at 0.2 and sand is 0.8 minus clay, so the fractions sum to one in each case; clay
    // 0.6 leaves sand 0.2.
    struct Case
    {
        float clay, compaction, saturation;
    };
    for (const Case& c : {Case{0.0f, 0.0f, 0.5f}, Case{0.3f, 0.5f, 0.2f}, Case{0.6f, 1.0f, 1.0f}})
    {
        const SoilAttributeSegment s(c.clay, 0.2f, 0.8f - c.clay, c.saturation, c.compaction, 0.5f);
        const double n = s.getPorosity();
        EXPECT_NEAR(s.getClayPercentage() + s.getSiltPercentage() + s.getSandPercentage(), 1.0, 1e-6);
        // Void ratio compares voids with solids, porosity compares voids with the whole: a
        // porosity of 0.5 is a void ratio of 1.
        EXPECT_NEAR(s.getVoidRatio(), n / (1 - n), 1e-6);
        EXPECT_NEAR(s.getWaterVolumePercentage(), n * c.saturation, 1e-6);
        // Grains of 2650 kg/m^3 fill the share 1 - n, and water of 1000 kg/m^3 fills the saturated
        // part of n. With n = 0.4 and saturation 0.5 that is 1590 dry and 1590 + 200 = 1790 wet.
        EXPECT_NEAR(s.getBulkDryDensity(), (1 - n) * 2650.0, 1e-2);
        EXPECT_NEAR(s.getBulkWetDensity(), (1 - n) * 2650.0 + n * c.saturation * 1000.0, 1e-2);
        // The layer is 0.5 m thick over 0.0625 m^2, so its volume is 0.03125 m^3; at 1790 kg/m^3
        // it would weigh about 55.9 kg.
        EXPECT_NEAR(s.getWetMass(0.0625f), s.getBulkWetDensity() * 0.5 * 0.0625, 1e-3);
        EXPECT_NEAR(s.getWetMass(0.0625f),
                    s.getClayMass(0.0625f) + s.getSiltMass(0.0625f) + s.getSandMass(0.0625f) +
                        s.getWaterMass(0.0625f),
                    1e-3);
        // Loose means a compaction of exactly zero; anything above it, such as the 0.5 case,
        // already counts as compact.
        EXPECT_EQ(s.isCompact(), c.compaction > 0.0f);
        EXPECT_EQ(s.isLoose(), c.compaction == 0.0f);
    }
    // Denser soil has fewer voids and holds together more.
    const SoilAttributeSegment loose(0.3f, 0.3f, 0.4f, 0.3f, 0.0f, 1.0f);
    // Only the compaction differs from the loose segment, so the differences in porosity and
    // cohesion come from density alone.
    const SoilAttributeSegment dense(0.3f, 0.3f, 0.4f, 0.3f, 1.0f, 1.0f);
    EXPECT_LT(dense.getPorosity(), loose.getPorosity());
    EXPECT_GT(dense.getCohesion(), loose.getCohesion());
    // A default-constructed segment stands for no soil at all, so callers test valid() before they
    // use one.
    EXPECT_FALSE(SoilAttributeSegment().valid());
    EXPECT_TRUE(SoilAttributeSegment::water(0.2f).isLiquid());
    EXPECT_FLOAT_EQ(SoilAttributeSegment::water(0.2f).getWaterVolumePercentage(), 1.0f);
}

TEST(SoilAttributePostTest, DiggingTakesTheTopLayersFirstAndKeepsTheBottom)
{
    SoilAttributePost post = SoilProfile::find("default")->makePost();
    ASSERT_EQ(post.getNumSegments(), 3u);
    const float top = post.getSegment(0).getLength();
    // Reaching 0.2 m past the first layer makes the cut cross a boundary: all of layer 0 and part
    // of layer 1 come back as one blended segment, and the used-up layer leaves the column.
    SoilAttributeSegment dug = post.removeFromTop(top + 0.2f);
    EXPECT_NEAR(dug.getLength(), top + 0.2f, 1e-6);
    EXPECT_GT(dug.getDegreeOfCompaction(), 0.5f) << "as it lay in the ground";
    EXPECT_EQ(post.getNumSegments(), 2u);
    // The mixture lies between the two layers it came from.
    EXPECT_GT(dug.getClayPercentage(), 0.15f);
    EXPECT_LT(dug.getClayPercentage(), 0.25f);
    // Loosened it keeps its solids and water and swells by the profile's 25 %.
    const float solids = dug.getDryMass(1.0f);
    // Masses are read before loosen(), because that call changes the segment in place.
    const float water = dug.getWaterMass(1.0f);
    dug.loosen();
    EXPECT_TRUE(dug.isLoose());
    // Swelling lengthens the layer while its solids stay: 1.2 m of bank soil would become 1.5 m
    // loose.
    EXPECT_NEAR(dug.getLength(), (top + 0.2f) * 1.25f, 1e-3);
    EXPECT_NEAR(dug.getDryMass(1.0f), solids, solids * 1e-5);
    EXPECT_NEAR(dug.getWaterMass(1.0f), water, water * 1e-5);
    // Asking for more than the column holds does not empty it. The last layer stays, cut down to
    // the minimum length, so getTopSegment() still has a layer to return.
    post.removeFromTop(100.0f);
    EXPECT_EQ(post.getNumSegments(), 1u);
    EXPECT_FLOAT_EQ(post.getTopSegment().getLength(), SoilAttributePost::MIN_BOTTOM_LENGTH);

    // Deposits of the same soil merge; more layers than allowed merge at the top.
    SoilAttributePost column;
    column.addSegmentToBottom(SoilAttributeSegment(0.1f, 0.1f, 0.8f, 0.3f, 1.0f, 2.0f));
    // Clay and silt are equally loose and thick and differ only in composition, which is what
    // keeps them as separate layers while there is room.
    const SoilAttributeSegment clay(0.8f, 0.1f, 0.1f, 0.3f, 0.0f, 0.1f);
    const SoilAttributeSegment silt(0.1f, 0.8f, 0.1f, 0.3f, 0.0f, 0.1f);
    // The second argument is the most layers the column may have afterwards; two equal deposits of
    // 0.1 m become a single 0.2 m layer and use up only one place.
    column.addToTop(clay, 3);
    column.addToTop(clay, 3);
    EXPECT_EQ(column.getNumSegments(), 2u);
    EXPECT_NEAR(column.getTopSegment().getLength(), 0.2f, 1e-6);
    column.addToTop(silt, 3);
    // The expected solids are taken before the last deposit: the silt, the clay below it and the
    // incoming clay. Comparing the sum of the two upper layers afterwards leaves open which of
    // them took part in the merge.
    const double columnSolids =
        column.getSegment(0).getDryMass(1.0f) + column.getSegment(1).getDryMass(1.0f) + clay.getDryMass(1.0f);
    column.addToTop(clay, 3);
    EXPECT_EQ(column.getNumSegments(), 3u);
    // The merged layers keep their solids; loose clay and silt mixed pack a little tighter than apart.
    EXPECT_NEAR(column.getSegment(0).getDryMass(1.0f) + column.getSegment(1).getDryMass(1.0f), columnSolids,
                columnSolids * 1e-5);
    // The lengths add up to 2.0 + 0.2 + 0.1 + 0.1 = 2.4 m, and the 5 mm tolerance leaves room for
    // the tighter packing of the mixture.
    EXPECT_NEAR(column.getTotalLength(), 2.4f, 5e-3);
    // The 2 m base has compaction 1 and does not count as loose, which leaves the 0.4 m of
    // deposits.
    EXPECT_NEAR(column.getLooseSoilLength(), 0.4f, 5e-3);
}

// Expected values for one profile: swell is a fraction of the bank volume, angles are in degrees
// and unit weight is in kN/m^3.
struct TableRow
{
    const char* profile;
    float n, kc, kphi, c, phi; // Wong, Theory of Ground Vehicles, Table 2.3
    float swell, repose, unitWeight;
};

TEST(SoilProfileFileTest, TheFileCarriesThePublishedTerrainValues)
{
    ASSERT_TRUE(SoilProfile::load(profileFile()));
    const TableRow rows[] = {
        {"default", 0.7f, 5.27f, 1515.04f, 1.72f, 29.0f, 0.25f, 35.0f, 19.0f}, // sandy loam, 15 % moisture
        {"clay", 0.5f, 13.19f, 692.15f, 4.14f, 13.0f, 0.30f, 38.0f, 19.5f},    // clayey soil, 38 % moisture
        {"sand", 1.1f, 0.99f, 1528.43f, 1.04f, 28.0f, 0.12f, 32.0f, 16.0f},    // dry sand
        {"silt", 0.2f, 2.56f, 43.12f, 1.38f, 38.0f, 0.20f, 33.0f, 19.0f},      // sandy loam, 22 % moisture
    };
    // The count is exact, so a profile added to the file needs a change here, and "default" has to
    // stay first in the list.
    ASSERT_EQ(SoilProfile::all().size(), 4u);
    EXPECT_EQ(SoilProfile::all().front().getName(), "default");
    for (const TableRow& row : rows)
    {
        SCOPED_TRACE(row.profile);
        const SoilProfile* profile = SoilProfile::find(row.profile);
        ASSERT_NE(profile, nullptr);
        const SoilParameters& p = profile->getParameters();
        EXPECT_FLOAT_EQ(p.sinkageExponent, row.n);
        EXPECT_FLOAT_EQ(p.kc, row.kc);
        EXPECT_FLOAT_EQ(p.kphi, row.kphi);
        EXPECT_FLOAT_EQ(p.cohesion, row.c);
        EXPECT_FLOAT_EQ(p.frictionAngle, row.phi);
        EXPECT_FLOAT_EQ(p.swell, row.swell);
        EXPECT_FLOAT_EQ(p.reposeAngle, row.repose);
        // Tool friction is two thirds of the soil's own angle, and adhesion half its cohesion. For
        // "default", 29 degrees gives 19.33, and the tolerance admits a file value rounded to one
        // decimal.
        EXPECT_NEAR(p.toolFrictionAngle, row.phi * 2.0f / 3.0f, 0.05f);
        EXPECT_NEAR(p.adhesion, row.c / 2.0f, 0.005f);
        EXPECT_GT(p.shearModulus, 0.005f);
        EXPECT_LT(p.shearModulus, 0.03f);
        // The bank top layer: as dense as its swell says, as heavy as the stated unit weight.
        const SoilAttributeSegment& top = profile->getLayers().front();
        // Loosening works on a copy, as the profile's own layer must keep its bank density for the
        // checks below.
        SoilAttributeSegment dug = top;
        dug.loosen();
        // Swell is not stored in the layer: it has to follow from the bank compaction, since the
        // solids stay the same. One metre of "sand" must become 1.12 m.
        EXPECT_NEAR(dug.getLength(), top.getLength() * (1.0f + row.swell), 1e-4);
        // Converts density to unit weight: 1937 kg/m^3 times 9.81 / 1000 is 19.0 kN/m^3.
        EXPECT_NEAR(top.getBulkWetDensity() * 9.81f / 1000.0f, row.unitWeight, 0.05f * row.unitWeight);
        EXPECT_FLOAT_EQ(top.getCohesion(), row.c);
    }
    // The built-in "default" is the file's.
    SoilProfile::useBuiltIn();
    const SoilParameters& builtIn = SoilProfile::all().front().getParameters();
    EXPECT_FLOAT_EQ(builtIn.kphi, 1515.04f);
    EXPECT_FLOAT_EQ(builtIn.unitWeight, 19.0f);
    EXPECT_EQ(SoilProfile::all().front().getLayers().size(), 3u);
}

TEST(SoilProfileFileTest, AMissingOrMalformedFileGivesAnErrorAndTheBuiltInDefault)
{
    const std::string dir = ::testing::TempDir();
    // Each pair is a case name and the file's content; a null content means that no file is
    // written.
    const std::pair<const char*, const char*> files[] = {
        {"missing", nullptr},
        {"not XML", "<soilProfiles><profile name=\"x\">"},
        {"no default",
         "<soilProfiles><profile name=\"sand\" unitWeight=\"16\" cohesion=\"1\" frictionAngle=\"28\" "
         "toolFrictionAngle=\"18\" adhesion=\"0.5\" swell=\"0.1\" reposeAngle=\"32\" n=\"1.1\" kc=\"1\" "
         "kphi=\"1500\" shearModulus=\"0.025\"><layer clay=\"0\" silt=\"0\" sand=\"1\" saturation=\"0\" "
         "length=\"1\"/></profile></soilProfiles>"},
        {"a value that is no number",
         "<soilProfiles><profile name=\"default\" unitWeight=\"heavy\" cohesion=\"1\" frictionAngle=\"28\" "
         "toolFrictionAngle=\"18\" adhesion=\"0.5\" swell=\"0.1\" reposeAngle=\"32\" n=\"1.1\" kc=\"1\" "
         "kphi=\"1500\" shearModulus=\"0.025\"><layer clay=\"0\" silt=\"0\" sand=\"1\" saturation=\"0\" "
         "length=\"1\"/></profile></soilProfiles>"},
        {"a profile without layers", "<soilProfiles><profile name=\"default\"/></soilProfiles>"},
    };
    for (const auto& [name, text] : files)
    {
        SCOPED_TRACE(name);
        // Every case starts with the good file loaded, so the single profile found afterwards
        // shows that a refused file replaces the earlier list instead of leaving it in place.
        ASSERT_TRUE(SoilProfile::load(profileFile()));
        const std::string file =
            dir + "/dt-profiles-" + std::to_string(std::hash<std::string>()(name)) + ".xml";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // load() reads it.
        if (text)
            std::ofstream(file) << text;
        // Capture starts after the good load, so the messages checked come from the refused one.
        logging::testing::LogCapture log({"dt"});
        EXPECT_FALSE(SoilProfile::load(file));
        EXPECT_TRUE(log.contains("Refusing soil profile file"));
        EXPECT_TRUE(log.contains("using the built-in \"default\" profile"));
        ASSERT_EQ(SoilProfile::all().size(), 1u);
        EXPECT_EQ(SoilProfile::all().front().getName(), "default");
        // The "no default" case contains a "sand" profile of its own, so this also shows that
        // nothing is kept from a refused file.
        EXPECT_EQ(SoilProfile::find("sand"), nullptr);
        std::remove(file.c_str());
    }
}

class SoilOnTerrainTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        useGround([](double, double) { return 1.0f; }, true);
    }
};

TEST_F(SoilOnTerrainTest, DugSoilIsTheGranularSegmentAndColumnsFollowTheHeights)
{
    soil->setCurrentSoilProfile("sand");
    EXPECT_EQ(soil->getCurrentSoilProfile()->getName(), "sand");
    float amount = 0.0f;
    const float down[3] = {0.0f, 0.0f, -1.0f};
    // The box reaches 0.5 m below its centre at 1.2 m, so its underside at 0.7 m cuts 0.3 m out of
    // ground at 1 m.
    heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(2.0, 2.0, 1.2), 0.5, 0.5, 0.5), down,
                                         nullptr, &amount);
    const SoilAttributeSegment& dug = soil->getGranularAttributeSegment();
    ASSERT_TRUE(dug.valid());
    EXPECT_NEAR(dug.getSandPercentage(), 0.9f, 0.01f);
    soil->resetGranularAttributeSegment();
    EXPECT_FALSE(soil->getGranularAttributeSegment().valid());

    // The cut post lost 0.3 m off its column: 1 m of topsoil became 0.7 m.
    const SoilAttributeMap* page = soil->getSoilAttributeMap(DynamicTerrainPageIndex(0, 0));
    ASSERT_NE(page, nullptr);
    // Posts are 0.25 m apart, so the box centre at 2.0 m is post 8.
    EXPECT_NEAR(page->getPost(8, 8).getTopSegment().getLength(), 0.7f, 1e-5);
    EXPECT_TRUE(page->getAttributesChanged());
    float top = 0.0f, bottom = 0.0f;
    // Segment ends are heights in the terrain's own frame, not depths: the top follows the cut
    // surface at 0.7 m and the bottom stays at 0. An index beyond the last layer returns false.
    ASSERT_TRUE(page->getSegmentEndHeight(8, 8, 0, top));
    ASSERT_TRUE(page->getSegmentStartHeight(8, 8, 0, bottom));
    EXPECT_NEAR(top, 0.7f, 1e-5);
    EXPECT_NEAR(bottom, 0.0f, 1e-5);
    EXPECT_FALSE(page->getSegmentEndHeight(8, 8, 5, top));

    // Poured soil arrives with the pour composition on top.
    soil->setPourClayPercentage(0.7f);
    soil->setPourSiltPercentage(0.2f);
    soil->setPourSandPercentage(0.1f);
    soil->setPourDegreeOfSaturation(0.5f);
    // A radius of zero puts the whole volume on one post: 0.01 m^3 over 0.0625 m^2 is a layer 0.16
    // m thick, at post 3.0 / 0.25 = 12.
    heights->pour(gmtl::Vec3d(3.0, 3.0, 0.0), 0.0, 0.01f);
    const SoilAttributeSegment& poured = page->getPost(12, 12).getTopSegment();
    EXPECT_NEAR(poured.getClayPercentage(), 0.7f, 1e-5);
    EXPECT_NEAR(poured.getLength(), 0.01f / heights->getPostArea(), 1e-4);
    // Water fills half the voids, so its share is porosity times 0.5; the segment length passed in
    // does not affect a ratio.
    EXPECT_NEAR(soil->getPourWaterVolumePercentage(), soil->getPourSegment(1.0f).getPorosity() * 0.5f, 1e-6);
}

TEST_F(SoilOnTerrainTest, LayersOnAPageMeasureThemselvesOverTheirPost)
{
    heights->pour(gmtl::Vec3d(1.0, 1.0, 0.0), 0.0, 0.02f);
    const SoilAttributeMap* page = soil->getOrCreateSoilAttributeMap(DynamicTerrainPageIndex(0, 0));
    // Post (4, 4) lies under the pour and post (9, 2) is undisturbed, so both new and original
    // layers are checked for the post area they carry.
    for (const SoilAttributePost* post : {&page->getPost(4, 4), &page->getPost(9, 2)})
        for (const SoilAttributeSegment& s : post->getSegments())
        {
            EXPECT_FLOAT_EQ(s.getPostArea(), 0.0625f);
            EXPECT_NEAR(s.getVolume(), s.getLength() * 0.0625, 1e-7);
            EXPECT_NEAR(s.getWetMass(), s.getBulkWetDensity() * s.getVolume(), 1e-3);
        }
    // Cohesion in kPa: the undisturbed topsoil holds its profile's 1.72 kPa (Wong's sandy loam), poured
    // loose soil a fifth of its own profile's.
    const float topsoil = page->getPost(9, 2).getTopSegment().getCohesion();
    EXPECT_NEAR(topsoil, 1.72f, 1e-4);
    EXPECT_LT(page->getPost(4, 4).getTopSegment().getCohesion(), topsoil);
}

TEST_F(SoilOnTerrainTest, SoilColumnsGrowAndShrinkWithTheHeightsTheyStandUnder)
{
    const float down[3] = {0.0f, 0.0f, -1.0f};
    float amount = 0.0f;
    // A cut, a spill from the upturned tool, a pour and the sliding they cause, across a page border.
    heights->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(4.0, 2.0, 1.0), 1.0, 0.5, 0.3), down,
                                         nullptr, &amount);
    const gmtl::Vec3d above(6.0, 5.0, 3.0);
    // Turned over well above the ground, the tool lets its soil fall out instead of cutting more.
    const TerrainModifier upturned = makeBox(above, 1.0, 0.5, 0.3).transformBy(upsideDownAbout(above));
    heights->processGranularDisplacement(0.05f, upturned, down, nullptr, &amount);
    heights->pour(gmtl::Vec3d(3.0, 6.0, 0.0), 1.0, 0.4f);
    heights->commit();
    // An untouched column gives the reference depth; from there each column must change by exactly
    // the rise or fall of its height post.
    const float profileDepth = SoilProfile::find("default")->makePost().getTotalLength();
    int changed = 0;
    for (const auto& [index, page] : soil->getSoilAttributeMaps())
    {
        const HeightMap* heightPage = heights->getHeightMap(index);
        ASSERT_NE(heightPage, nullptr);
        // Pages have 17 posts a side for 16 intervals and share their border posts, so the copies
        // on both sides of a border are checked.
        for (uint32_t r = 0; r < 17; ++r)
            for (uint32_t c = 0; c < 17; ++c)
            {
                const float rise = heightPage->getHeight(c, r) - 1.0f;
                changed += std::fabs(rise) > 1e-4f;
                EXPECT_NEAR(page->getPost(c, r).getTotalLength() - profileDepth, rise, 2e-4)
                    << index.x << "," << index.y << " post " << c << "," << r;
            }
    }
    // Guards against passing on flat ground, where the comparison above would hold without any
    // soil having moved.
    EXPECT_GT(changed, 50);
}

TEST_F(SoilOnTerrainTest, UnknownProfileFallsBackToDefaultWithAMessage)
{
    logging::testing::LogCapture log({"dt"});
    soil->setCurrentSoilProfile("basalt");
    EXPECT_EQ(soil->getCurrentSoilProfile()->getName(), "default");
    EXPECT_TRUE(log.contains("Unknown soil profile"));
}

TEST_F(SoilOnTerrainTest, ResetRestoresHeightsAndSoil)
{
    heights->pour(gmtl::Vec3d(2.0, 2.0, 0.0), 1.0, 0.5f);
    heights->commit();
    DynamicTerrainManager::instance()->reset();
    const HeightMap* page = heights->getHeightMap(DynamicTerrainPageIndex(0, 0));
    for (float h : page->getHeights().getValues())
        EXPECT_FLOAT_EQ(h, 1.0f);
    EXPECT_FALSE(page->isChanged());
    // Post (8, 8) was under the centre of the pour; three layers is the profile's own count, so
    // the poured soil has left the column as well as the height.
    EXPECT_EQ(soil->getSoilAttributeMap(DynamicTerrainPageIndex(0, 0))->getPost(8, 8).getNumSegments(), 3u);
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
