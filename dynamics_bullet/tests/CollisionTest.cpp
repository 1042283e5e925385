// Collision callbacks before the solver, pair tests and ray tests.
#include "dynamics/CollisionHandler.h"
#include "dynamics/DynamicsCollisionData.h"
#include "dynamics/DynamicsContactPoint.h"
#include "dynamics/DynamicsUpdateHandler.h"
#include "dynamics_bullet/BulletDynamicsCollisionData.h"
#include "dynamics_bullet/tests/Scene.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>

namespace quorvis::dynamics_bullet::testing
{
namespace
{

// Records the collision calls and serves as the tick listener too. With both hooks unset it
// accepts each pair and only counts, so a test sets just the hook it needs. preTick clears the
// per-tick counter and postTick keeps its peak, which makes maxCallsPerTick the busiest tick of
// the run.
struct Handler : dynamics::CollisionHandler, dynamics::DynamicsUpdateHandler
{
    bool acceptsCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b) override
    {
        return accept ? accept(a, b) : true;
    }
    void handleCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                         dynamics::DynamicsCollisionData& data) override
    {
        ++calls;
        ++callsThisTick;
        pairs.emplace_back(a, b);
        if (onContact)
            onContact(a, b, data);
    }
    void preTick(float) override { callsThisTick = 0; }
    void postTick(float) override { maxCallsPerTick = std::max(maxCallsPerTick, callsThisTick); }

    std::function<bool(dynamics::DynamicsBody*, dynamics::DynamicsBody*)> accept;
    std::function<void(dynamics::DynamicsBody*, dynamics::DynamicsBody*, dynamics::DynamicsCollisionData&)>
        onContact;
    int calls = 0;
    int callsThisTick = 0;
    int maxCallsPerTick = 0;
    std::vector<std::pair<dynamics::DynamicsBody*, dynamics::DynamicsBody*>> pairs;
};

// The ground's top face is at world z 50 and the box starts with its underside at 51.5, so it
// falls 1.5 m before contact. Nothing is stepped in the constructor, so a test can set its hooks
// before the first collision.
struct RestingBox : ::testing::Test
{
    RestingBox() : scene(gmtl::Vec3d(1000, 2000, 50))
    {
        ground = scene.addGround(1000, 2000, 50);
        box = scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d(1000, 2000, 52));
        scene.world->setCollisionHandler(&handler);
        scene.world->setDynamicsUpdateHandler(&handler);
    }
    Scene scene;
    Handler handler;
    dynamics::DynamicsBody* ground;
    dynamics::DynamicsBody* box;
};

TEST_F(RestingBox, HandlerSeesEachManifoldOncePerSubstepWithWorldPositions)
{
    std::vector<dynamics::DynamicsContactPoint*> seen;
    handler.onContact =
        [&](dynamics::DynamicsBody*, dynamics::DynamicsBody*, dynamics::DynamicsCollisionData& data)
    {
        ASSERT_GT(data.getNumContactPoints(), 0);
        for (int i = 0; i < data.getNumContactPoints(); ++i)
        {
            const dynamics::DynamicsContactPoint& p = data.getContactPoint(i);
            // On the ground's top face (world z 50) under the box, in world coordinates.
            EXPECT_NEAR(p.position[2], 50.0, 0.05);
            // The box reaches 0.5 m to each side, and 0.1 m is left for drift.
            EXPECT_NEAR(p.position[0], 1000.0, 0.6);
            EXPECT_NEAR(p.position[1], 2000.0, 0.6);
            // The sign of the normal depends on which body comes first, so only its size is
            // checked.
            EXPECT_NEAR(std::abs(p.normal[2]), 1.0f, 1e-3f);
        }
    };
    scene.run(2.0);
    // At 300 substeps a second, two seconds give 600. The fall takes about 0.55 s at 9.8 m/s²,
    // which leaves well over 300 substeps in contact.
    EXPECT_GT(handler.calls, 300);
    EXPECT_EQ(handler.maxCallsPerTick, 1);
    for (const auto& pair : handler.pairs)
        EXPECT_EQ(pair, handler.pairs.front()) << "the same order every time";
    const auto& [a, b] = handler.pairs.front();
    EXPECT_TRUE((a == ground && b == box) || (a == box && b == ground));
    EXPECT_NEAR(Scene::position(box)[2], 50.5, 0.02);
}

TEST_F(RestingBox, RefusedPairsPassThroughEachOther)
{
    // The order in which the pair arrives is not fixed, so both orders are refused.
    handler.accept = [&](dynamics::DynamicsBody* a, dynamics::DynamicsBody* b)
    { return !((a == box && b == ground) || (a == ground && b == box)); };
    scene.run(1.0);
    EXPECT_EQ(handler.calls, 0);
    // Resting would leave the centre at 50.5; below 49 the whole box has passed the ground's top
    // face.
    EXPECT_LT(Scene::position(box)[2], 49.0);
}

TEST_F(RestingBox, IgnoredContactsLetTheBodyFall)
{
    handler.onContact =
        [](dynamics::DynamicsBody*, dynamics::DynamicsBody*, dynamics::DynamicsCollisionData& data)
    {
        // Ignoring sets the distance to a huge gap, so the solver finds nothing to push apart. The
        // handler is still called, unlike with a refused pair.
        data.ignore();
        EXPECT_GT(data.getContactPoint(0).distance, 1e18f);
    };
    scene.run(2.0);
    EXPECT_GT(handler.calls, 0);
    EXPECT_LT(Scene::position(box)[2], 49.5);
}

// The change is measured against a twin in a second scene with the same start and no handler, so
// the comparison does not rest on an exact height.
TEST_F(RestingBox, ChangedContactsReachTheSolver)
{
    Scene untouched(gmtl::Vec3d(1000, 2000, 50));
    untouched.addGround(1000, 2000, 50);
    dynamics::DynamicsBody* twin =
        untouched.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d(1000, 2000, 52));
    untouched.run(1.0);

    // Deeper contacts than there are make the solver push the box up, until it leaves the contact range.
    handler.onContact =
        [](dynamics::DynamicsBody*, dynamics::DynamicsBody*, dynamics::DynamicsCollisionData& data)
    {
        // Each point claims to be 5 cm deep. The value must be written through to Bullet's contact
        // before the solver runs, or box and twin would end at the same height.
        for (int i = 0; i < data.getNumContactPoints(); ++i)
            data.getContactPoint(i).setDistance(-0.05f);
    };
    scene.run(1.0);
    EXPECT_GT(Scene::position(box)[2], Scene::position(twin)[2] + 0.01);
}

TEST_F(RestingBox, GroupsAndMasksFilterPairsBothWays)
{
    // Clearing one side is enough, since a pair collides only when each body's mask admits the
    // other's group. The ground is left as it was.
    box->setCollisionFilterMask(0);
    scene.run(1.0);
    EXPECT_EQ(handler.calls, 0);
    EXPECT_LT(Scene::position(box)[2], 49.0);
}

TEST_F(RestingBox, RemovingTheHandlerStopsReports)
{
    scene.world->setCollisionHandler(nullptr);
    scene.run(1.0);
    EXPECT_EQ(handler.calls, 0);
    // Contacts are still solved without a handler; only the reports stop.
    EXPECT_NEAR(Scene::position(box)[2], 50.5, 0.02);
}

TEST_F(RestingBox, PairTestAppendsWithoutAManifold)
{
    scene.run(1.0);
    // This data object is made by hand outside a step, so no manifold of the running simulation
    // stands behind it.
    BulletDynamicsCollisionData data;
    scene.world->processCollision(box, ground, data);
    const int first = data.getNumContactPoints();
    ASSERT_GT(first, 0);
    EXPECT_NEAR(data.getContactPoint(0).position[2], 50.0, 0.05);
    const float distance = data.getContactPoint(0).distance;
    data.ignore();
    EXPECT_EQ(data.getContactPoint(0).distance, distance) << "no manifold: nothing to ignore";
    scene.world->processCollision(box, ground, data);
    // The object still holds the points of the first call, and the body has not moved in between,
    // so the second call doubles the count.
    EXPECT_EQ(data.getNumContactPoints(), 2 * first);
}

// Ray ends and hits are relative to the world's origin, unlike body positions. The boxes span
// local z 1 to 3 and -3 to -1, so the ray from above must stop at 3 and the one from below at -3,
// whichever box was added first.
TEST(BulletRayTest, FindsTheFirstHitInWorldLocalCoordinates)
{
    Scene scene(gmtl::Vec3d(300, 400, 20));
    scene.addBox(gmtl::Vec3f(1, 1, 1), 0.0f, gmtl::Vec3d(300, 400, 22)); // top at world 23, local 3
    scene.addBox(gmtl::Vec3f(1, 1, 1), 0.0f, gmtl::Vec3d(300, 400, 18)); // below it
    // A start value that neither ray can produce, so an output left unwritten would be noticed.
    gmtl::Vec3f hit(7, 7, 7);
    EXPECT_TRUE(scene.world->rayTest(gmtl::Vec3f(0, 0, 10), gmtl::Vec3f(0, 0, -10), hit));
    EXPECT_TRUE(gmtl::isEqual(hit, gmtl::Vec3f(0, 0, 3), 1e-4f)) << hit;
    EXPECT_TRUE(scene.world->rayTest(gmtl::Vec3f(0, 0, -10), gmtl::Vec3f(0, 0, 10), hit));
    EXPECT_TRUE(gmtl::isEqual(hit, gmtl::Vec3f(0, 0, -3), 1e-4f)) << hit;

    gmtl::Vec3f untouched(7, 7, 7);
    // At x and y of 5 the ray passes well outside boxes that reach only to 1, and a miss must
    // leave the output alone.
    EXPECT_FALSE(scene.world->rayTest(gmtl::Vec3f(5, 5, 10), gmtl::Vec3f(5, 5, -10), untouched));
    EXPECT_EQ(untouched, gmtl::Vec3f(7, 7, 7));
}

} // namespace
} // namespace quorvis::dynamics_bullet::testing
