// The soil queries of digging: the earth-moving equation against hand values, the soil at a point in its
// three states, and the bucket's resistance forces.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/dt/EarthMovingEquation.h"
#include "platform/dt/SoilResistanceProcessor.h"
#include "platform/gmtl/VecOps.h"

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double deg = pi / 180.0;

// Worked out in earth_moving_hand_values.py beside this file.
TEST(EarthMovingEquationTest, MatchesHandValues)
{
    struct Case
    {
        const char* what;
        double cohesion, alpha, delta, phi, depth, force, beta;
    };
    const Case cases[] = {
        {"vertical smooth blade (Rankine passive)", 10000.0, 90.0, 0.0, 30.0, 0.5, 23942.0, 30.0},
        {"inclined blade, no cohesion", 0.0, 45.0, 20.0, 30.0, 0.3, 2281.0, 33.8},
        {"inclined blade, cohesive", 10000.0, 45.0, 20.0, 30.0, 0.3, 8027.0, 40.9},
    };
    for (const Case& c : cases)
    {
        WedgeCut cut;
        cut.unitWeight = 17658.0;
        cut.cohesion = c.cohesion;
        cut.rakeAngle = c.alpha * deg;
        cut.toolFrictionAngle = c.delta * deg;
        cut.frictionAngle = c.phi * deg;
        cut.depth = c.depth;
        cut.width = 1.0;
        EXPECT_NEAR(EarthMovingEquation::separationForce(cut), c.force, c.force * 0.005) << c.what;
        EXPECT_NEAR(EarthMovingEquation::criticalFailureAngle(cut) / deg, c.beta, 0.15) << c.what;
        cut.width = 0.5;
        EXPECT_NEAR(EarthMovingEquation::separationForce(cut), c.force / 2, c.force * 0.005) << c.what;
    }
    WedgeCut cut;
    cut.unitWeight = 17658.0;
    cut.rakeAngle = 45.0 * deg;
    cut.toolFrictionAngle = 20.0 * deg;
    cut.frictionAngle = 30.0 * deg;
    cut.width = 1.0;
    EXPECT_EQ(EarthMovingEquation::separationForce(cut), 0.0) << "no depth, no force";
    cut.depth = 0.3;
    cut.rakeAngle = 130.0 * deg;
    EXPECT_EQ(EarthMovingEquation::separationForce(cut), 0.0) << "alpha + delta + phi = 180: no wedge fails";
}

class SoilQueryTest : public TerrainTest
{
protected:
    DynamicTerrainDataProvider provider()
    {
        DynamicTerrainDataProvider p;
        p.setHeightMapManager(heights.get());
        p.setSoilAttributeMapManager(soil.get());
        return p;
    }
    // Digs a box-shaped pit around (x, y) into the tool, as a bucket does.
    void dig(double x, double y)
    {
        const TerrainModifier tool = makeBox(gmtl::Vec3d(x, y, 0.0), 0.5, 0.5, 0.3);
        float amount = 0.0f;
        const float down[3] = {0.0f, 0.0f, -1.0f};
        heights->processGranularDisplacement(0.016f, tool, down, nullptr, &amount);
        heights->commit();
        ASSERT_GT(amount, 0.0f);
    }
    // Presses a rut at (x, y) as a track does: the pressed soil stays under it.
    void press(double x, double y)
    {
        TerrainModifier track = makeBox(gmtl::Vec3d(x, y, 0.2), 0.5, 0.5, 0.3);
        track.setCompactionPercentage(1.0f);
        heights->pushDownTerrain(track);
        heights->commit();
    }
};

// Undisturbed ground (also the floor of a pit) at the profile's bank compaction, dug soil (dumped) at 0,
// a rut at 1; only the rut stops a cut from starting. Cohesion in Pa: the profile's kPa on undisturbed
// ground, a fifth when loose.
TEST_F(SoilQueryTest, CompactionHasOneMeaningWithSoilAttributes)
{
    useGround([](double, double) { return 0.0f; }, true);
    const DynamicTerrainDataProvider p = provider();
    const gmtl::Vec3d undisturbed(2.0, 2.0, 0.0), pit(6.0, 6.0, 0.0), dug(14.0, 14.0, 0.0),
        rut(10.0, 10.0, 0.0);
    dig(pit[0], pit[1]);
    heights->pour(dug, 1.0, 1.0f);
    heights->commit();
    press(rut[0], rut[1]);

    const SoilProfile& profile = *soil->getCurrentSoilProfile();
    const double bank = profile.getLayers().front().getDegreeOfCompaction();
    ASSERT_GT(bank, 0.0);
    ASSERT_LT(bank, 1.0);
    EXPECT_NEAR(p.getSoilCompactionAtLocation(undisturbed), bank, 1e-6);
    const double floor = p.getSoilCompactionAtLocation(pit);
    EXPECT_TRUE(floor > 0.0 && floor < 1.0) << "the pit's floor is a deeper undisturbed layer: " << floor;
    EXPECT_EQ(p.getSoilCompactionAtLocation(dug), 0.0);
    EXPECT_EQ(p.getSoilCompactionAtLocation(rut), 1.0);
    EXPECT_TRUE(p.isSurfacePenetrable(undisturbed));
    EXPECT_TRUE(p.isSurfacePenetrable(pit));
    EXPECT_TRUE(p.isSurfacePenetrable(dug));
    EXPECT_FALSE(p.isSurfacePenetrable(rut));

    EXPECT_NEAR(p.getSoilCohesionAtLocation(undisturbed), profile.getParameters().cohesion * 1000.0, 1.0);
    EXPECT_NEAR(p.getSoilCohesionAtLocation(dug), profile.getParameters().cohesion * 200.0, 1.0);
    EXPECT_GT(p.getSoilCohesionAtLocation(rut), p.getSoilCohesionAtLocation(undisturbed));

    EXPECT_NEAR(p.getHeightOfTerrainAtLocation(undisturbed), 0.0, 1e-6);
    EXPECT_LT(p.getHeightOfTerrainAtLocation(pit), -0.2);
    EXPECT_NEAR(p.getHeightOfTerrainAtLocation(rut), -0.1, 1e-5);
}

// Heights alone tell loose soil from undisturbed ground but keep no pressed layer: a rut answers as
// undisturbed ground and stays penetrable.
TEST_F(SoilQueryTest, WithoutSoilAttributesARutIsUndisturbedGround)
{
    const DynamicTerrainDataProvider p = provider();
    const gmtl::Vec3d undisturbed(2.0, 2.0, 0.0), rut(10.0, 10.0, 0.0);
    press(rut[0], rut[1]);
    const SoilProfile& profile = *soil->getCurrentSoilProfile();
    const double bank = profile.getLayers().front().getDegreeOfCompaction();
    EXPECT_NEAR(p.getSoilCompactionAtLocation(undisturbed), bank, 1e-6);
    EXPECT_NEAR(p.getSoilCompactionAtLocation(rut), bank, 1e-6);
    EXPECT_TRUE(p.isSurfacePenetrable(rut));
    EXPECT_NEAR(p.getSoilCohesionAtLocation(rut), profile.getParameters().cohesion * 1000.0, 1.0);

    // Soil poured above the undisturbed surface is loose.
    heights->pour(gmtl::Vec3d(6.0, 6.0, 0.0), 1.0, 1.0f);
    heights->commit();
    EXPECT_EQ(p.getSoilCompactionAtLocation(gmtl::Vec3d(6.0, 6.0, 0.0)), 0.0);
    EXPECT_NEAR(p.getSoilCohesionAtLocation(gmtl::Vec3d(6.0, 6.0, 0.0)),
                profile.getParameters().cohesion * 200.0, 1.0);

    const DynamicTerrainDataProvider none;
    EXPECT_EQ(none.getHeightOfTerrainAtLocation(rut), 0.0);
    EXPECT_TRUE(none.isSurfacePenetrable(rut));
}

class SoilResistanceProcessorTest : public SoilQueryTest
{
protected:
    void SetUp() override
    {
        SoilQueryTest::SetUp();
        processor.setDataProvider(std::make_shared<DynamicTerrainDataProvider>(provider()));
        processor.setMaxAngleOfTeethToGravityForPenetration(70.0);
        input.setBearingLength(0.31);
        input.setDefaultUnitWeight(12020.0);
        input.setDefaultToolFrictionAngle(23.5 * deg);
        input.setLipThickness(0.15f);
        input.setBucketMass(400.0);
        input.setEntranceWidth(0.9);
        input.setCurrentPose(gmtl::Vec3d(4.0, 4.0, -0.2), gmtl::Quatd());
        TerrainContactPoints contacts(2);
        contacts.offer({gmtl::Vec3d(4.0, 4.0, -0.2), 0.2f});
        input.setContactPoints(contacts);
    }
    // Teeth `angle` below the horizontal, pointing north.
    void teeth(double angle)
    {
        input.setTeethAngle(angle);
        input.setCuttingDirection(gmtl::Vec3d(0.0, std::cos(angle), -std::sin(angle)));
    }

    SoilResistanceProcessor processor;
    BucketSoilResistanceInput input;
    SoilResistanceResult result;
};

// The separation force is the equation's for the soil at the entrance, pointing against the cut; it grows
// with depth and width and vanishes without contact or depth.
TEST_F(SoilResistanceProcessorTest, SeparationIsTheEquationsForceAgainstTheCut)
{
    teeth(45.0 * deg);
    input.setEntranceDepth(0.3);
    processor.process(input, result);

    const SoilStrength s =
        processor.getDataProvider()->getSoilStrengthAtLocation(input.getEntranceLocation());
    WedgeCut cut;
    cut.unitWeight = s.unitWeight;
    cut.cohesion = s.cohesion;
    cut.adhesion = s.adhesion;
    cut.frictionAngle = s.frictionAngle;
    cut.toolFrictionAngle = s.toolFrictionAngle;
    cut.rakeAngle = 45.0 * deg;
    cut.depth = 0.3;
    cut.width = 0.9;
    const double f = EarthMovingEquation::separationForce(cut);
    ASSERT_GT(f, 1000.0);
    EXPECT_NEAR(gmtl::length(result.separation), f, 1e-6 * f);
    const gmtl::Vec3d against = input.getCuttingDirection() * -1.0;
    EXPECT_NEAR(gmtl::dot(result.separation, against), f, 1e-6 * f);

    input.setEntranceDepth(0.6);
    processor.process(input, result);
    EXPECT_GT(gmtl::length(result.separation), 2.0 * f);

    input.setEntranceDepth(0.0);
    processor.process(input, result);
    EXPECT_EQ(gmtl::length(result.separation), 0.0);

    input.setEntranceDepth(0.3);
    input.setContactPoints(TerrainContactPoints(2));
    processor.process(input, result);
    EXPECT_EQ(gmtl::length(result.separation), 0.0) << "no terrain contact";
    EXPECT_EQ(result.support[2], 0.0);
}

// Penetration: the texture's resistance over the edge, capped by the edge's bearing capacity, only with
// the teeth within 70 degrees of straight down; the reference force is the bucket's weight.
TEST_F(SoilResistanceProcessorTest, PenetrationFollowsTextureWaterAndTeethAngle)
{
    input.setEntranceDepth(0.2);
    teeth(60.0 * deg);
    processor.setBaseSandPenetrationResistance(50000.0);
    processor.process(input, result);
    const double base = gmtl::length(result.penetration);
    EXPECT_NEAR(base, 50000.0 * 0.9 * 0.15, 1.0) << "no texture factors yet";
    EXPECT_LT(gmtl::dot(result.penetration, input.getCuttingDirection()), 0.0) << "against the teeth";
    EXPECT_NEAR(processor.getReferenceForce(), 400.0 * 9.81, 1e-9);
    EXPECT_GT(processor.getUpperPenetrationValue(), base);

    const SoilStrength s =
        processor.getDataProvider()->getSoilStrengthAtLocation(input.getEntranceLocation());
    processor.setClayPenetrationPercentageIncrease(1.0);
    processor.setWaterPenetrationPercentageReduction(1.0);
    processor.process(input, result);
    EXPECT_NEAR(gmtl::length(result.penetration), base * (1.0 + s.clay) * (1.0 - s.waterVolume), 1.0);

    processor.setBaseSandPenetrationResistance(1e9);
    processor.process(input, result);
    EXPECT_NEAR(gmtl::length(result.penetration), processor.getUpperPenetrationValue(), 1e-6);

    teeth(10.0 * deg);
    processor.process(input, result);
    EXPECT_EQ(gmtl::length(result.penetration), 0.0) << "80 degrees from straight down";
    EXPECT_GT(gmtl::length(result.separation), 0.0);
}

// The floor's support: Bekker's pressure at the deepest contact over the bearing area; nothing without a
// provider.
TEST_F(SoilResistanceProcessorTest, SupportGrowsWithTheDeepestContact)
{
    teeth(45.0 * deg);
    processor.process(input, result);
    const double shallow = result.support[2];
    EXPECT_GT(shallow, 0.0);
    EXPECT_EQ(result.support[0], 0.0);
    TerrainContactPoints deeper(2);
    deeper.offer({gmtl::Vec3d(4.0, 4.0, -0.2), 0.4f});
    input.setContactPoints(deeper);
    processor.process(input, result);
    const SoilProfile& profile = *soil->getCurrentSoilProfile();
    EXPECT_NEAR(result.support[2] / shallow, std::pow(2.0, profile.getParameters().sinkageExponent), 1e-6);

    SoilResistanceProcessor bare;
    bare.process(input, result);
    EXPECT_EQ(gmtl::length(result.support), 0.0);
    EXPECT_EQ(gmtl::length(result.separation), 0.0);
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
