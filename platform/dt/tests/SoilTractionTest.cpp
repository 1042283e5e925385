// Grip and sinkage models against hand-worked values, and the traction query on a small terrain.
#include "platform/dt/SoilTraction.h"
#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/dt/SoilTractionQuery.h"
#include "platform/dt/tests/TerrainFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

constexpr double degrees = 3.14159265358979323846 / 180.0;

// A post of one layer of the "sand" profile's top texture at a compaction, 1 m deep.
SoilAttributePost sandPost(float compaction, float length = 1.0f)
{
    SoilAttributePost post;
    post.addSegmentToBottom(SoilAttributeSegment(0.03f, 0.07f, 0.90f, 0.05f, compaction, length));
    return post;
}

TEST(SoilTractionModels, HandValues)
{
    // Dry sand: c = 1.04 kPa, phi = 28 degrees; 1.0 x 0.2 m under 10 kN.
    EXPECT_NEAR(staticTractionCoefficient(1040.0, 28.0 * degrees, 0.2, 10000.0), 0.5525, 0.5525 * 0.005);
    EXPECT_NEAR(slipShearFactor(0.2, 0.025), 0.875, 0.875 * 0.005);
    // n = 1.1, k_c = 0.99 kN/m^(n+1), k_phi = 1528.43 kN/m^(n+2): 50 kPa on 0.0625 m^2.
    EXPECT_NEAR(bekkerSinkage(50000.0, 0.0625, 1.1, 990.0, 1528430.0), 0.0445, 0.0445 * 0.005);
}

TEST(SoilTractionModels, Limits)
{
    EXPECT_EQ(staticTractionCoefficient(1040.0, 0.5, 0.2, 0.0), 0.0);
    EXPECT_EQ(slipShearFactor(0.0, 0.025), 0.0);
    EXPECT_EQ(slipShearFactor(0.2, 0.0), 1.0);
    EXPECT_NEAR(slipShearFactor(100.0, 0.025), 1.0, 1e-3);
    EXPECT_EQ(bekkerSinkage(0.0, 0.0625, 1.1, 990.0, 1528430.0), 0.0);
    EXPECT_EQ(bekkerSinkage(50000.0, 0.0, 1.1, 990.0, 1528430.0), 0.0);
    EXPECT_EQ(bekkerSinkage(50000.0, 0.0625, 0.0, 990.0, 1528430.0), 0.0);
}

class HeightChangeTest : public TerrainTest
{
};

TEST_F(HeightChangeTest, BekkerSinkageOfTheTopLayerCappedByWhatTheColumnGives)
{
    // The sand texture picks the "sand" profile's values; its bank soil can give far more than 4.5 cm.
    const float bank = SoilProfile::find("sand")->getBankCompaction(0.03f);
    EXPECT_NEAR(calculateHeightChange(-3125.0, 0.0625, sandPost(bank)), -0.0445, 0.0445 * 0.005);

    struct Case
    {
        const char* what;
        double force;
        SoilAttributePost post;
        double expected;
    };
    SoilAttributePost thinLoose = sandPost(0.0f, 0.01f);
    thinLoose.addSegmentToBottom(SoilAttributeSegment(0.03f, 0.07f, 0.90f, 0.05f, 1.0f, 2.0f));
    SoilAttributePost water;
    water.addSegmentToBottom(SoilAttributeSegment::water(0.5f));
    water.addSegmentToBottom(sandPost(bank).getTopSegment());
    const Case cases[] = {
        {"upward force", 3125.0, sandPost(bank), 0.0},
        {"no force", 0.0, sandPost(bank), 0.0},
        {"no layers", -3125.0, SoilAttributePost(), 0.0},
        {"water on top", -3125.0, water, 0.0},
        {"top pressed to 1", -3125.0, sandPost(1.0f), 0.0},
        {"1 cm loose over pressed soil", -3125.0, thinLoose, -0.01},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(calculateHeightChange(c.force, 0.0625, c.post), c.expected, 1e-6) << c.what;

    // Softer soil sinks deeper under the same load.
    SoilAttributePost loam;
    loam.addSegmentToBottom(SoilProfile::find("default")->getLayers().front());
    EXPECT_LT(calculateHeightChange(-3125.0, 0.0625, sandPost(bank)),
              calculateHeightChange(-3125.0, 0.0625, loam));
}

class TractionQueryTest : public TerrainTest
{
protected:
    void useSoil(const char* profile, std::function<float(double, double)> ground)
    {
        useGround(std::move(ground), true);
        soil->setCurrentSoilProfile(profile);
        provider.setHeightMapManager(heights.get());
        provider.setSoilAttributeMapManager(soil.get());
    }
    DynamicTerrainDataProvider provider;
};

TEST_F(TractionQueryTest, CoefficientsOfTheSoilUnderThePatch)
{
    useSoil("sand", [](double, double) { return 0.0f; });
    SoilTractionQuery query(provider);
    query.setContactArea(1.0, 0.2);
    query.addRequest(SoilTractionQuery::STATIC_TRACTION);
    query.addRequest(SoilTractionQuery::KINETIC_TRACTION);
    query.addRequest(7);
    query.setTransform(gmtl::Vec3d(2.0, 2.0, 0.0), gmtl::Vec3d(0, 1, 0), gmtl::Vec3d(0, 0, 1));
    ASSERT_TRUE(query.executeQuery());
    ASSERT_EQ(query.getResults().size(), 2u);

    const SoilStrength top = provider.getSoilStrengthAtLocation(query.getCenterOrigin());
    const double friction = std::tan(top.frictionAngle);
    // No mass: the cohesion term against 50 kPa.
    const double grip = top.cohesion / 50000.0 + friction;
    EXPECT_NEAR(query.getResults().at(1), grip, 1e-9);
    EXPECT_NEAR(query.getResults().at(0), grip * slipShearFactor(1.0, 0.025), 1e-9);

    // With a mass, over the patch's own load: a heavier load leaves the cohesion a smaller share.
    query.setObjectMass(10000.0 / TRACTION_GRAVITY);
    ASSERT_TRUE(query.executeQuery());
    EXPECT_NEAR(query.getResults().at(1), top.cohesion * 0.2 / 10000.0 + friction, 1e-9);
    EXPECT_NEAR(query.getNormal()[2], 1.0, 1e-12);
}

TEST_F(TractionQueryTest, PostsNormalAndPlate)
{
    // A 10 % slope rising to the east.
    useSoil("default", [](double x, double) { return float(0.1 * x); });
    SoilTractionQuery query(provider);
    query.setContactArea(1.0, 0.5);
    const gmtl::Vec3d centre(2.0, 2.0, 0.2);
    query.setTransform(centre, gmtl::Vec3d(0, 2, 0), gmtl::Vec3d(0, 0, 3));
    ASSERT_TRUE(query.executeQuery());
    EXPECT_TRUE(query.getResults().empty());
    // Posts at 0.25 m within 0.5 m along Y and 0.25 m across: 5 x 3.
    EXPECT_EQ(query.getSoilPosts().size(), 15u);
    const gmtl::Vec3d n = query.getNormal();
    EXPECT_NEAR(n[0], -0.1 / std::sqrt(1.01), 1e-4);
    EXPECT_NEAR(n[1], 0.0, 1e-6);

    const TerrainModifier plate = query.getTransformedTerrainModifier();
    EXPECT_EQ(plate.getNumTriangles(), 4u);
    EXPECT_NEAR(plate.getLowestPoint()[2], centre[2], 1e-12);
    EXPECT_NEAR(plate.getCentroid()[0], centre[0], 1e-12);
    EXPECT_NEAR(plate.getCentroid()[1], centre[1], 1e-12);

    // Turned to face east, the same patch covers 3 x 5 posts; a zero direction keeps the last frame.
    query.setTransform(centre, gmtl::Vec3d(1, 0, 0), gmtl::Vec3d(0, 0, 1));
    query.setTransform(centre, gmtl::Vec3d(0, 0, 0), gmtl::Vec3d(0, 0, 1));
    ASSERT_TRUE(query.executeQuery());
    EXPECT_EQ(query.getSoilPosts().size(), 15u);
    EXPECT_NEAR(query.getTransformedTerrainModifier().getCentroid()[0], centre[0], 1e-12);
}

TEST_F(TractionQueryTest, NoTerrainNoResults)
{
    DynamicTerrainDataProvider none;
    SoilTractionQuery query(none);
    query.addRequest(SoilTractionQuery::STATIC_TRACTION);
    EXPECT_FALSE(query.executeQuery());
    EXPECT_TRUE(query.getResults().empty());
    EXPECT_TRUE(query.getSoilPosts().empty());
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
