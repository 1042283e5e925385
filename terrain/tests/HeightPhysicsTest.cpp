// Height pages on real Bullet, loaded by name as the application loads it: boxes rest on pages, in a dug
// pit and on low-resolution fields, also after the full page replaces the field.
#include "agent/PhysicsObjects.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/testing/LogCapture.h"
#include "platform/dt/tests/BoxTool.h"
#include "terrain/tests/HeightFixture.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

constexpr double GROUND = 2.0;
constexpr float HALF = 0.25f;

class HeightPhysicsTest : public HeightTest
{
protected:
    void SetUp() override
    {
        HeightTest::SetUp();
        load(makeFlat(200.0, GROUND));
        enableDynamics();
        world = terrain->getDynamicsWorld();
    }
    void TearDown() override
    {
        for (dynamics::DynamicsBody* box : boxes)
            agent::destroyBody(box);
        HeightTest::TearDown();
    }

    dynamics::DynamicsBody* drop(double x, double y, double z)
    {
        dynamics::DynamicsBody* box = world->createBox(gmtl::Vec3f(HALF, HALF, HALF));
        box->setPosition(gmtl::Point3d(x, y, z));
        world->addBody(box, 1, 65535);
        boxes.push_back(box);
        return box;
    }
    void settle(double seconds)
    {
        for (int i = 0; i < int(seconds * 60.0); ++i)
            world->stepSimulation(1.0f / 60.0f);
    }
    static double height(dynamics::DynamicsBody* box)
    {
        gmtl::Matrix44d at;
        box->getTransform(at);
        return at(2, 3);
    }

    dynamics::DynamicsWorld* world = nullptr;
    std::vector<dynamics::DynamicsBody*> boxes;
};

TEST_F(HeightPhysicsTest, BoxesRestOnThePageAndInTheDugPit)
{
    OsgHeightMap* p = page(0, 0);
    ASSERT_NEAR(p->getHeight(8, 8), GROUND, 1e-3) << "sampled from the loaded terrain";
    dynamics::DynamicsBody* onGround = drop(1.0, 1.0, GROUND + 1.0);
    settle(2.0);
    EXPECT_NEAR(height(onGround), GROUND + HALF, 0.02);

    // A 2 m tool pressed 0.5 m into the ground at the page's centre.
    manager->pushDownTerrain(dt::test::makeBox(gmtl::Vec3d(2.0, 2.0, GROUND - 0.5 + 1.0), 1.0, 1.0, 1.0));
    manager->commit();
    ASSERT_NEAR(p->getHeight(8, 8), GROUND - 0.5, 1e-3);
    dynamics::DynamicsBody* inPit = drop(2.0, 2.0, GROUND + 1.0);
    settle(2.0);
    EXPECT_NEAR(height(inPit), GROUND - 0.5 + HALF, 0.02) << "on the pit's floor";
}

TEST_F(HeightPhysicsTest, ABoxRestsOnALowResolutionFieldAndStaysWhenThePageReplacesIt)
{
    manager->ensureDynamicHeightFieldsAroundLocation(gmtl::Vec3d(22.0, 2.0, 0.0), 1.0f);
    ASSERT_NE(manager->getLowResDynamicHeightField(dt::DynamicTerrainPageIndex(5, 0)), nullptr);
    dynamics::DynamicsBody* box = drop(22.0, 2.0, GROUND + 1.0);
    settle(2.0);
    EXPECT_NEAR(height(box), GROUND + HALF, 0.02);

    logging::testing::LogCapture log({"terrain.osgheightmap"});
    page(5, 0);
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Removing 5, 0"));
    EXPECT_EQ(manager->getLowResDynamicHeightField(dt::DynamicTerrainPageIndex(5, 0)), nullptr);
    box->activate();
    settle(1.0);
    EXPECT_NEAR(height(box), GROUND + HALF, 0.02) << "the full page holds it";
}

// With terrain dynamics off pages carry no shape, so a loaded page must not keep the field away: whichever
// comes first, page or field, a box on that page rests on the ground.
TEST_F(HeightPhysicsTest, WithDynamicsOffAFieldHoldsTheGroundOfALoadedPage)
{
    TerrainDynamicsSettings off = manager->getTerrainDynamicsSettings();
    off.setEnabled(false);
    manager->setTerrainDynamicsSettings(off);
    struct Order
    {
        int x;
        bool pageFirst;
    };
    std::vector<dynamics::DynamicsBody*> dropped;
    for (const Order& order : {Order{5, true}, Order{8, false}})
    {
        const gmtl::Vec3d at(order.x * 4.0 + 2.0, 2.0, 0.0);
        if (order.pageFirst)
            page(order.x, 0);
        manager->ensureDynamicHeightFieldsAroundLocation(at, 1.0f);
        if (!order.pageFirst)
            page(order.x, 0);
        ASSERT_NE(manager->getHeightMap(dt::DynamicTerrainPageIndex(order.x, 0)), nullptr);
        EXPECT_EQ(page(order.x, 0)->getDynamicsHeightFieldShape(), nullptr) << "dynamics off";
        EXPECT_NE(manager->getLowResDynamicHeightField(dt::DynamicTerrainPageIndex(order.x, 0)), nullptr)
            << (order.pageFirst ? "page first" : "field first");
        dropped.push_back(drop(at[0], at[1], GROUND + 1.0));
    }
    settle(2.0);
    for (dynamics::DynamicsBody* box : dropped)
        EXPECT_NEAR(height(box), GROUND + HALF, 0.02);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
