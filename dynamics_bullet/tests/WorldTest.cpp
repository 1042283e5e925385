// Stepping, origin and body registration of the world.
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsUpdateHandler.h"
#include "dynamics/DynamicsUserData.h"
#include "dynamics_bullet/tests/LogCapture.h"
#include "dynamics_bullet/tests/Scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvis::dynamics_bullet::testing
{
namespace
{

// Counts substeps and checks their pairing: at each preTick the count must be exactly one ahead of
// post, so a nested or repeated preTick fails at once, and postTick must be given the same dt as
// the preTick before it.
struct TickCounter : dynamics::DynamicsUpdateHandler
{
    void preTick(float dt) override
    {
        ++pre;
        lastStep = dt;
        EXPECT_EQ(pre, post + 1) << "preTick twice without postTick";
    }
    void postTick(float dt) override
    {
        ++post;
        EXPECT_EQ(dt, lastStep);
    }
    int pre = 0;
    int post = 0;
    float lastStep = 0.0f;
};

TEST(BulletWorld, NewWorldHasGravityAndNothingRegistered)
{
    BulletDynamicsWorld world(gmtl::Vec3d(1, 2, 3));
    EXPECT_EQ(world.getGravity(), gmtl::Vec3f(0, 0, -9.8f));
    EXPECT_TRUE(world.getBodies().empty());
    EXPECT_TRUE(world.getJoints().empty());
    EXPECT_EQ(world.getOrigin(), gmtl::Vec3d(1, 2, 3));
    EXPECT_EQ(world.getDebugDrawer(), nullptr);
}

TEST(BulletWorld, StepsInFixedSubstepsWithTheHandlerAroundEach)
{
    struct Case
    {
        float timeScale;
        float expectedStep;
    };
    // The time scale lengthens the substep and leaves their number alone. At scale 2, 60 frames of
    // 1/60 s make 2 s of scaled time, and 2 s in steps of 1/150 s is again 300. The tolerance of
    // one allows for rounding in the sum of the frame times.
    for (const Case& c : {Case{1.0f, 1.0f / 300.0f}, Case{2.0f, 1.0f / 150.0f}})
    {
        Scene scene;
        TickCounter ticks;
        scene.world->setDynamicsUpdateHandler(&ticks);
        scene.world->setTimeScale(c.timeScale);
        scene.run(1.0);
        // One second of frames covers 300 substeps of scaled time at either scale.
        EXPECT_NEAR(ticks.pre, 300, 1) << "time scale " << c.timeScale;
        EXPECT_EQ(ticks.pre, ticks.post);
        EXPECT_FLOAT_EQ(ticks.lastStep, c.expectedStep);
    }
}

TEST(BulletWorld, LongFramesLoseTimeAndSaySo)
{
    Scene scene;
    TickCounter ticks;
    scene.world->setDynamicsUpdateHandler(&ticks);
    LogCapture log;
    // 0.05 s is 15 substeps of 1/300 s, under the limit of 30, so no time is lost. The 0.5 s call
    // below would need 150; it runs at most 30, drops the rest and reports that at debug level.
    scene.world->stepSimulation(0.05f);
    EXPECT_EQ(log.count("Physics simulation has lost time"), 0);
    scene.world->stepSimulation(0.5f);
    EXPECT_TRUE(log.contains(logging::LEVEL_DEBUG, "Physics simulation has lost time"));
    EXPECT_LE(ticks.pre, 15 + 30) << "a call runs at most 30 substeps";
}

TEST(BulletWorld, FreeFallFollowsTheIntegrator)
{
    Scene scene;
    dynamics::DynamicsBody* box = scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d(0, 0, 100));
    scene.run(1.0);
    // Semi-implicit Euler over n substeps of dt: drop = g dt^2 n (n + 1) / 2.
    const double dt = 1.0 / 300.0;
    const int n = 300;
    // With these numbers the drop is about 4.9163 m, while the exact parabola gives 4.9 m. The
    // tolerance of 2 mm is therefore narrow enough to tell the integrator's result from the closed
    // formula, and a changed substep length shows up here too.
    const double drop = 9.8 * dt * dt * n * (n + 1) / 2.0;
    EXPECT_NEAR(Scene::position(box)[2], 100.0 - drop, 2e-3);
}

TEST(BulletWorld, MovingTheOriginShiftsWorldPositionsOnly)
{
    Scene scene(gmtl::Vec3d(1000, 2000, 0));
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 0.0f, gmtl::Vec3d(1010, 2020, 5));
    EXPECT_EQ(scene.world->toLocal(gmtl::Vec3d(1010, 2020, 5)), gmtl::Vec3f(10, 20, 5));
    scene.world->stepSimulation(1.0f / 60.0f);
    // The body keeps its local position (10, 20, 5) and its world position is derived from the new
    // origin: 1100 + 10, 2000 + 20 and 1 + 5 give (1110, 2020, 6). Code that moves the origin must
    // expect bodies to travel with it.
    scene.world->setOrigin(gmtl::Vec3d(1100, 2000, 1));
    EXPECT_EQ(scene.world->toLocal(gmtl::Vec3d(1100, 2000, 1)), gmtl::Vec3f(0, 0, 0));
    const gmtl::Vec3d moved = Scene::position(box);
    EXPECT_NEAR(moved[0], 1110, 1e-4);
    EXPECT_NEAR(moved[1], 2020, 1e-4);
    EXPECT_NEAR(moved[2], 6, 1e-4);
}

// Drops a box from 2 m onto ground, with the world's origin at the scene, and answers where it rests.
gmtl::Vec3d restingPlace(const gmtl::Vec3d& site)
{
    Scene scene(site);
    scene.addGround(site[0], site[1], site[2]);
    // The centre starts 2.5 m above the slab's top, which leaves 2 m under the lower face. The
    // result is taken relative to the site, so that runs at different places can be compared
    // directly; a box at rest has its centre at 0.5.
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, site + gmtl::Vec3d(0.3, -0.2, 2.5));
    scene.run(3.0);
    return Scene::position(box) - site;
}

TEST(BulletWorld, FarFromTheOriginBehavesAsAtTheOriginOnceTheOriginMoves)
{
    const gmtl::Vec3d atOrigin = restingPlace(gmtl::Vec3d());
    EXPECT_NEAR(atOrigin[2], 0.5, 0.02);
    for (const gmtl::Vec3d& site : {gmtl::Vec3d(35000, -42000, 120), gmtl::Vec3d(-80000, 60000, -30)})
    {
        // At 80000 m neighbouring float values are about 0.008 m apart, so agreement within 1e-5
        // is only possible when the simulation works in coordinates local to the moved origin and
        // the large offsets stay in double.
        const gmtl::Vec3d far = restingPlace(site);
        EXPECT_TRUE(gmtl::isEqual(far, atOrigin, 1e-5)) << site << ": " << far << " vs " << atOrigin;
    }
}

TEST(BulletWorld, BodiesBeyondAKilometreFromTheOriginStillCollide)
{
    // The origin stays at zero here, so the bodies really are about 5.8 km away in local
    // coordinates. A broad phase with bounds too small for that would let the box fall through the
    // slab. The tolerance is the coarse 0.02, since float precision is lower out there.
    Scene scene;
    scene.addGround(5000, -3000, 0);
    dynamics::DynamicsBody* box =
        scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d(5000, -3000, 2));
    scene.run(2.0);
    EXPECT_NEAR(Scene::position(box)[2], 0.5, 0.02);
}

TEST(BulletWorld, RegistrationKeepsFilterBitsAndRefusesBadBodies)
{
    Scene scene;
    dynamics::DynamicsBody* a = scene.makeBox(gmtl::Vec3f(1, 1, 1), 1.0f, gmtl::Vec3d());
    dynamics::DynamicsBody* b = scene.makeBox(gmtl::Vec3f(1, 1, 1), 1.0f, gmtl::Vec3d(5, 0, 0));
    dynamics::DynamicsBody* c = scene.makeBox(gmtl::Vec3f(1, 1, 1), 1.0f, gmtl::Vec3d(10, 0, 0));
    scene.world->addBody(a);
    scene.world->addBody(b, 16, 2);
    // The mask is passed as a signed short but read back unsigned: -1 comes out as 0xffff, which
    // equals the default mask that a gets, and not as -1.
    scene.world->addBody(c, short(2), short(-1));
    EXPECT_EQ(a->getBodyType(), 1);
    EXPECT_EQ(a->getCollisionFilterMask(), 0xffff);
    EXPECT_EQ(b->getBodyType(), 16);
    EXPECT_EQ(b->getCollisionFilterMask(), 2);
    EXPECT_EQ(c->getCollisionFilterMask(), 0xffff);
    EXPECT_EQ(scene.world->getBodies().size(), 3u);

    LogCapture log;
    // A second registration is refused with a warning and leaves the set at three bodies, whereas
    // a null body and a body without a shape are logged as errors.
    scene.world->addBody(a);
    EXPECT_EQ(scene.world->getBodies().size(), 3u);
    EXPECT_TRUE(log.contains(logging::LEVEL_WARN, "already in the world"));
    scene.world->addBody(static_cast<dynamics::DynamicsBody*>(nullptr));
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "no body given"));
    std::unique_ptr<dynamics::DynamicsBody> shapeless(scene.world->createBody(1.0f, gmtl::Matrix44d()));
    scene.world->addBody(shapeless.get());
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "has no shape"));
    EXPECT_EQ(scene.world->getBodies().count(shapeless.get()), 0u);

    scene.world->removeBody(b);
    EXPECT_EQ(scene.world->getBodies().count(b), 0u);
    // The repeated removal and the null deletions have no expectation of their own; they pass by
    // returning. Scene relies on the first, because its destructor calls removeBody for b once
    // more.
    scene.world->removeBody(b);
    scene.world->deleteBody(nullptr);
    scene.world->deleteJoint(nullptr);
}

TEST(BulletWorld, BodyFactoriesRefuseUnusableMasses)
{
    BulletDynamicsWorld world{gmtl::Vec3d()};
    LogCapture log;
    // Each bad mass must give a null body and one message, hence the count of three. NaN needs a
    // check of its own kind, since a plain mass < 0 is false for it. Zero stays allowed: it makes
    // the static ground in Scene.
    for (float mass : {-1.0f, std::nanf(""), INFINITY})
        EXPECT_EQ(world.createBody(mass, gmtl::Matrix44d()), nullptr) << mass;
    EXPECT_EQ(log.count("is not a finite, non-negative number"), 3);
}

TEST(BulletWorld, ClumpsAndBoxesComeReadyToUse)
{
    Scene scene;
    struct Soil : dynamics::DynamicsUserData
    {
    } soil;
    std::unique_ptr<dynamics::DynamicsBody> clump(scene.world->createClump(&soil, 0.5f, 0.7f, 0.1f));
    EXPECT_EQ(clump->getUserData(), &soil);
    EXPECT_NEAR(clump->getMass(), 0.1f, 1e-6);
    EXPECT_FLOAT_EQ(clump->getFriction(), 0.7f);
    EXPECT_FLOAT_EQ(clump->getRestitution(), 0.1f);
    EXPECT_EQ(clump->getShapeCount(), 0);
    EXPECT_NEAR(Scene::position(clump.get())[2], -9.8, 1e-5);

    std::unique_ptr<dynamics::DynamicsBody> box(scene.world->createBox(gmtl::Vec3f(1, 1, 1)));
    EXPECT_FLOAT_EQ(box->getMass(), 1.0f);
    // The count is zero although this box can be added and falls, unlike the shapeless body from
    // createBody that addBody refuses. getShapeCount therefore does not tell whether a body can be
    // registered.
    EXPECT_EQ(box->getShapeCount(), 0);
    scene.world->addBody(box.get());
    scene.world->addBody(clump.get());
    scene.run(0.5);
    // Half a second of free fall is about 1.23 m, so passing -0.5 shows that the box moves without
    // demanding an exact path.
    EXPECT_LT(Scene::position(box.get())[2], -0.5);
    // These two bodies belong to local pointers and are not in scene.bodies, so Scene's destructor
    // would not remove them. The locals are destroyed before the scene, and without these calls
    // they would be deleted while still registered.
    scene.world->removeBody(box.get());
    scene.world->removeBody(clump.get());
}

TEST(BulletWorld, DeletingRegisteredObjectsOrTheWorldFirstIsSafe)
{
    auto world = std::make_unique<BulletDynamicsWorld>(gmtl::Vec3d());
    std::unique_ptr<dynamics::DynamicsCollisionShape> shape(
        world->createCollisionShape(dynamics::BoxGeom(gmtl::Vec3f(1, 1, 1))));
    // Returns a raw pointer that the test owns and deletes itself, because the order of deletion
    // is what is being tested. The shape is shared by both bodies and outlives them.
    auto makeBody = [&](double x)
    {
        dynamics::DynamicsBody* body =
            world->createBody(1.0f, gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(x, 0, 0)));
        body->addShape(gmtl::Matrix44f(), shape.get());
        world->addBody(body);
        return body;
    };
    dynamics::DynamicsBody* a = makeBody(0);
    dynamics::DynamicsBody* b = makeBody(3);
    dynamics::DynamicsJoint* joint = world->createJoint(dynamics::DynamicsJointType::D6, false, a,
                                                        gmtl::Matrix44f(), b, gmtl::Matrix44f());
    world->addJoint(joint);
    {
        LogCapture log;
        delete a; // still in the world, and so is its joint
        EXPECT_TRUE(log.contains(logging::LEVEL_WARN, "deleted while in the world"));
    }
    // Deleting the body took the joint out of the world but did not free it, so the joint is still
    // the test's to delete. The step that follows runs over what is left, where a stale reference
    // to the body or joint would be used.
    EXPECT_TRUE(world->getJoints().empty());
    world->stepSimulation(1.0f / 60.0f);
    delete joint;
    // The world goes while b is still registered, so b's destructor must not reach back into it.
    world.reset(); // b outlives the world
    delete b;
}

} // namespace
} // namespace quorvis::dynamics_bullet::testing
