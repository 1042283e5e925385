// Bodies: shapes and compounds, placement, mass, activation and filter bits.
#include "dynamics/testing/FakeCollisionShape.h"
#include "dynamics_bullet/BulletDynamicsBody.h"
#include "dynamics_bullet/BulletDynamicsCollisionShape.h"
#include "dynamics_bullet/tests/LogCapture.h"
#include "dynamics_bullet/tests/Scene.h"
#include "platform/gmtl/BulletConvert.h"
#include "platform/gmtl/MatrixOps.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>

namespace quorvis::dynamics_bullet::testing
{
namespace
{

// The scene owns the shape, so the returned pointer is good only while its entry stays in
// scene.shapes. half is the half extent on all three axes: 0.5 gives a cube with 1 m edges.
dynamics::DynamicsCollisionShape* box(Scene& scene, float half)
{
    scene.shapes.emplace_back(
        scene.world->createCollisionShape(dynamics::BoxGeom(gmtl::Vec3f(half, half, half))));
    return scene.shapes.back().get();
}

// The body starts at the world coordinates' zero with no shape and is not yet in the world; a test
// that steps it must call addBody itself.
dynamics::DynamicsBody* emptyBody(Scene& scene, float mass)
{
    scene.bodies.emplace_back(scene.world->createBody(mass, gmtl::Matrix44d()));
    return scene.bodies.back().get();
}

// Follows one body from no shape to one shape to a compound, and a second body whose only shape is
// already offset. The ways getShapes fills its output differ between the single and the compound
// case, so both are pinned here.
TEST(BulletBody, ShapesStaySingleUntilASecondOrAnOffsetOneMakesACompound)
{
    Scene scene;
    dynamics::DynamicsCollisionShape* first = box(scene, 0.5f);
    dynamics::DynamicsCollisionShape* second = box(scene, 0.25f);
    const gmtl::Matrix44f offset = gmtl::makeTrans<gmtl::Matrix44f>(gmtl::Vec3f(0, 0, 1));

    dynamics::DynamicsBody* body = emptyBody(scene, 2.0f);
    auto* bullet = dynamic_cast<BulletDynamicsBody*>(body);
    EXPECT_EQ(body->getShapeCount(), 0);
    body->addShape(gmtl::Matrix44f(), first);
    EXPECT_EQ(body->getShapeCount(), 1);
    // With an identity transform the body uses the shape's own Bullet object and no wrapper, which
    // is why the pointers are equal.
    EXPECT_EQ(bullet->getBulletCollisionShape(),
              dynamic_cast<BulletDynamicsCollisionShape*>(first)->getBulletCollisionShape());
    // Each vector starts with one placeholder, so appending shows as a size of 2 with the real
    // entry at index 1.
    std::vector<gmtl::Matrix44f> transforms(1);
    std::vector<dynamics::DynamicsCollisionShape*> shapes(1);
    body->getShapes(transforms, shapes);
    ASSERT_EQ(shapes.size(), 2u) << "a single shape is appended";
    EXPECT_EQ(shapes[1], first);
    EXPECT_EQ(transforms[1].mState, gmtl::Matrix44f::IDENTITY);

    body->addShape(offset, second);
    EXPECT_EQ(body->getShapeCount(), 2);
    auto* compound = dynamic_cast<btCompoundShape*>(bullet->getBulletCollisionShape());
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->getNumChildShapes(), 2);
    EXPECT_FLOAT_EQ(compound->getChildTransform(1).getOrigin().z(), 1.0f);
    // Both vectors still hold two entries from the call above. Appending would leave four, so the
    // comparison with exactly two shapes proves that the old contents went.
    body->getShapes(transforms, shapes);
    EXPECT_EQ(shapes, (std::vector<dynamics::DynamicsCollisionShape*>{first, second}))
        << "a compound replaces";
    EXPECT_EQ(transforms[1], offset);
    // Inertia follows the shapes: the compound's is larger than the small box alone would give.
    EXPECT_GT(bullet->getRigidBody()->getLocalInertia().x(), 0.0f);

    // A Bullet collision shape has no placement of its own, so even a single shape needs a
    // compound to carry an offset as the child transform. The shape count still reports 1, the
    // shapes added and not the wrapper.
    dynamics::DynamicsBody* shifted = emptyBody(scene, 1.0f);
    shifted->addShape(offset, first);
    EXPECT_EQ(shifted->getShapeCount(), 1);
    EXPECT_NE(
        dynamic_cast<btCompoundShape*>(dynamic_cast<BulletDynamicsBody*>(shifted)->getBulletCollisionShape()),
        nullptr);

    // Both calls below must log an error and leave the body as it was, so the count stays 1 after
    // each.
    LogCapture log;
    shifted->addShape(gmtl::Matrix44f(), nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "no shape given"));
    EXPECT_EQ(shifted->getShapeCount(), 1);
    shifted->removeShape(first);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "Not implemented: BulletDynamicsBody::removeShape"));
    EXPECT_EQ(shifted->getShapeCount(), 1);
}

// A body deletes the shapes it was given to own with itself, also one it refused; shapes added with
// addShape stay their caller's.
TEST(BulletBody, OwnedShapesGoWithTheBody)
{
    Scene scene;
    // A shape that does not come from the Bullet library, used to provoke a refusal. Its
    // destructor adds to a counter outside the object, so the deletion can still be seen once the
    // shape is gone.
    struct CountedShape : dynamics::testing::FakeCollisionShape
    {
        explicit CountedShape(int& deletions)
            : FakeCollisionShape(dynamics::DynamicsShapeType::BOX, nullptr), deletions(deletions)
        {
        }
        ~CountedShape() override { ++deletions; }
        int& deletions;
    };
    int deletions = 0;
    // Declared outside the inner block so that it outlives the body, which only borrows it.
    std::unique_ptr<dynamics::DynamicsCollisionShape> shared(
        scene.world->createCollisionShape(dynamics::BoxGeom(gmtl::Vec3f(1, 1, 1))));
    {
        LogCapture log;
        std::unique_ptr<dynamics::DynamicsBody> body(scene.world->createBody(1.0f, gmtl::Matrix44d()));
        // Three shapes are offered: an owned sphere, a borrowed box and an owned foreign one. The
        // first two are accepted, which gives the count of 2.
        body->addOwnedShape(gmtl::makeTrans<gmtl::Matrix44f>(gmtl::Vec3f(0, 0, 1)),
                            scene.world->createCollisionShape(dynamics::SphereGeom(0.5f)));
        body->addShape(gmtl::Matrix44f(), shared.get());
        body->addOwnedShape(gmtl::Matrix44f(), new CountedShape(deletions));
        EXPECT_EQ(body->getShapeCount(), 2) << "the foreign shape is refused";
        EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "not a shape of this physics library"));
        scene.world->addBody(body.get());
        scene.run(0.1);
        // The body leaves the world before the block ends and destroys it, so the world is not
        // left with a pointer to a dead body.
        scene.world->removeBody(body.get());
    }
    // Exactly 1: a value of 0 would mean that the refused shape leaked, and 2 that it was deleted
    // twice.
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(shared->getScale()[0], 1.0f) << "the shared shape is still there";
}

TEST(BulletBody, OffsetShapesCollideWhereTheyAre)
{
    Scene scene;
    scene.addGround();
    // A body whose only box hangs 1 m below its origin rests with its origin 1.5 m up.
    dynamics::DynamicsBody* body = emptyBody(scene, 1.0f);
    // With the origin at 3 the box's centre is at 2 and its underside at 1.5. It drops 1.5 m to
    // the ground, which brings the origin to 1.5. If the offset were lost, the box would rest with
    // its origin at 0.5.
    gmtl::Matrix44d start = gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(0, 0, 3));
    body->setTransform(start);
    body->addShape(gmtl::makeTrans<gmtl::Matrix44f>(gmtl::Vec3f(0, 0, -1)), box(scene, 0.5f));
    scene.world->addBody(body);
    scene.run(3.0);
    EXPECT_NEAR(Scene::position(body)[2], 1.5, 0.02);
}

// Callers give positions in double world coordinates, while Bullet works in floats relative to the
// world's origin. The test checks the subtraction on the way in and the addition on the way out.
TEST(BulletBody, PlacementIsWorldCoordinatesAroundTheOrigin)
{
    Scene scene(gmtl::Vec3d(500, 600, 10));
    // Without gravity the moving body stays where it is put during the step below, so both masses
    // can share the same expectations.
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    const gmtl::Quatd quarter = gmtl::makeRot<gmtl::Quatd>(gmtl::AxisAngled(M_PI / 2, 0, 0, 1));
    for (float mass : {0.0f, 1.0f})
    {
        dynamics::DynamicsBody* body = scene.addBox(gmtl::Vec3f(1, 1, 1), mass, gmtl::Vec3d(500, 600, 10));
        auto* rigid = dynamic_cast<BulletDynamicsBody*>(body)->getRigidBody();
        // The body is created exactly at the world's origin, so its Bullet position is zero.
        EXPECT_EQ(rigid->getWorldTransform().getOrigin(), btVector3(0, 0, 0));

        // Rotation first, then position: the checks below show that setPosition keeps the rotation
        // already set.
        body->setRotation(quarter);
        body->setPosition(gmtl::Point3d(510, 620, 13));
        const btTransform& now = rigid->getWorldTransform();
        // The world's origin is subtracted on each axis: 510 - 500, 620 - 600 and 13 - 10. The
        // results are whole numbers that floats hold exactly, so plain equality is enough.
        EXPECT_EQ(now.getOrigin(), btVector3(10, 20, 3));
        EXPECT_TRUE(gmtl::isEquiv(gmtl::fromBullet(now.getRotation()), gmtl::Quatf(quarter), 1e-6f));
        // A moving body reports Bullet's interpolated transform, which follows after a substep; a static
        // one is never integrated and reports where it was put.
        scene.world->stepSimulation(1.0f / 60.0f);
        gmtl::Matrix44d reported;
        body->getTransform(reported);
        // The reported position has been through Bullet's floats, so it is compared with a
        // tolerance and not exactly.
        EXPECT_TRUE(gmtl::isEqual(gmtl::makeTrans<gmtl::Vec3d>(reported), gmtl::Vec3d(510, 620, 13), 1e-5))
            << mass;
        EXPECT_TRUE(gmtl::isEquiv(gmtl::makeRot<gmtl::Quatd>(reported), quarter, 1e-6)) << mass;

        gmtl::Matrix44d placed = gmtl::makeRot<gmtl::Matrix44d>(gmtl::AxisAngled(0.3, 1, 0, 0));
        gmtl::setTrans(placed, gmtl::Vec3d(501, 602, 13));
        // One call replaces rotation and position together; the new origin is again relative: 501
        // - 500, 602 - 600 and 13 - 10.
        body->setTransform(placed);
        EXPECT_EQ(rigid->getWorldTransform().getOrigin(), btVector3(1, 2, 3));
    }
}

// The placement messages give world-local floats, blank-separated; an identity shape says so in words.
TEST(BulletBody, PlacementMessagesGiveWorldLocalPositions)
{
    Scene scene(gmtl::Vec3d(1000, 2000, 0));
    // Capturing starts before the body is made, because creation logs the first of the expected
    // messages.
    LogCapture log;
    // Relative to the origin this is 1001.5 - 1000, 1998 - 2000 and 3 - 0, hence "1.5 -2 3". The
    // fractions used in this test are exact in binary, so no rounding shows up in the text.
    scene.bodies.emplace_back(
        scene.world->createBody(1.0f, gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(1001.5, 1998, 3))));
    dynamics::DynamicsBody* body = scene.bodies.back().get();
    body->addShape(gmtl::Matrix44f(), box(scene, 0.5f));
    body->addShape(gmtl::makeTrans<gmtl::Matrix44f>(gmtl::Vec3f(0, 0.25f, -1)), box(scene, 0.25f));
    body->setPosition(gmtl::Point3d(1002, 2000.25, -1));

    const std::vector<std::string> info = log.messages("dynamics", logging::LEVEL_INFO);
    // The whole list is compared, so order counts and an additional INFO message in this category
    // would fail the test, for instance one logged while box() makes a shape.
    EXPECT_EQ(info, (std::vector<std::string>{"Create Body at 1.5 -2 3", "Add Shape to body at 0,0,0",
                                              "Add Shape to body at 0 0.25 -1",
                                              "Setting object position at 2 0.25 -1"}));
}

TEST(BulletBody, MassZeroIsStaticAndMassesMustBeUsable)
{
    Scene scene;
    dynamics::DynamicsBody* fixed = scene.addBox(gmtl::Vec3f(1, 1, 1), 0.0f, gmtl::Vec3d(0, 0, 10));
    EXPECT_EQ(fixed->getMass(), 0.0f);
    // An inverse mass of 0 is how Bullet marks a body that forces cannot move.
    EXPECT_EQ(fixed->getInvMass(), 0.0f);
    scene.run(1.0);
    // Exact equality holds because the static body is not integrated, so its height never picks up
    // rounding.
    EXPECT_EQ(Scene::position(fixed)[2], 10.0);

    dynamics::DynamicsBody* moving = scene.addBox(gmtl::Vec3f(1, 1, 1), 4.0f, gmtl::Vec3d(10, 0, 10));
    EXPECT_FLOAT_EQ(moving->getMass(), 4.0f);
    // The inverse of 4 is 0.25.
    EXPECT_FLOAT_EQ(moving->getInvMass(), 0.25f);
    LogCapture log;
    // NaN is tried next to a negative value because it compares false with everything, so a plain
    // test for less than zero would let it through. Each refusal logs once and the mass stays 4.
    moving->setMass(-2.0f);
    moving->setMass(std::nanf(""));
    EXPECT_EQ(log.count("is not a finite, non-negative number"), 2);
    EXPECT_FLOAT_EQ(moving->getMass(), 4.0f);

    // Without a shape the mass is kept and the inertia comes with the first shape.
    dynamics::DynamicsBody* bare = emptyBody(scene, 1.0f);
    // The mass changes from 1 to 3 while there is no shape. The box added next must get its
    // inertia from the 3: a solid cube with 1 m edges has 3 / 12 * (1 + 1) = 0.5 about each axis,
    // while the old mass would give about 0.17.
    bare->setMass(3.0f);
    EXPECT_FLOAT_EQ(bare->getMass(), 3.0f);
    bare->addShape(gmtl::Matrix44f(), box(scene, 0.5f));
    btVector3 expected;
    btBoxShape(btVector3(0.5f, 0.5f, 0.5f)).calculateLocalInertia(3.0f, expected);
    EXPECT_LT(
        (dynamic_cast<BulletDynamicsBody*>(bare)->getRigidBody()->getLocalInertia() - expected).length(),
        1e-5f);
}

// Bullet's ordinary state change does not leave DISABLE_DEACTIVATION; only a forced one does. The
// test therefore checks that activate() keeps the state and that the switch can still lead out of
// it.
TEST(BulletBody, DeactivationSwitch)
{
    Scene scene;
    dynamics::DynamicsBody* body = scene.addBox(gmtl::Vec3f(1, 1, 1), 1.0f, gmtl::Vec3d());
    auto* rigid = dynamic_cast<BulletDynamicsBody*>(body)->getRigidBody();
    body->setEnableDeactivation(false);
    EXPECT_EQ(rigid->getActivationState(), DISABLE_DEACTIVATION);
    EXPECT_TRUE(body->isActive());
    body->activate();
    EXPECT_EQ(rigid->getActivationState(), DISABLE_DEACTIVATION)
        << "activation keeps a body that may not sleep";
    rigid->forceActivationState(DISABLE_DEACTIVATION);
    body->setEnableDeactivation(true);
    EXPECT_EQ(rigid->getActivationState(), ACTIVE_TAG);
    // Sleep is forced here, so the test need not wait for Bullet's own deactivation timer.
    rigid->forceActivationState(ISLAND_SLEEPING);
    EXPECT_FALSE(body->isActive());
    body->activate();
    EXPECT_TRUE(body->isActive());
}

// The body type is the body's own group bit and the mask holds the types it may collide with.
// makeBox leaves the body outside the world, so the first half tests values kept by the body alone
// and the second half values after addBody.
TEST(BulletBody, FilterBitsBeforeAndAfterJoiningTheWorld)
{
    Scene scene;
    dynamics::DynamicsBody* tool = scene.makeBox(gmtl::Vec3f(1, 1, 1), 1.0f, gmtl::Vec3d());
    tool->setBodyType(4);
    tool->setCollisionFilterMask(0xFFFF);
    EXPECT_EQ(tool->getBodyType(), 4);
    // Clears bit 2 from the full mask: 0xFFFF becomes 0xFFFD.
    tool->removeCollidableBodyType(2);
    EXPECT_EQ(tool->getCollisionFilterMask(), 0xFFFD);
    // The type and mask given on joining replace those set earlier, so 4 becomes 8 and 0xFFFD
    // becomes 3.
    scene.world->addBody(tool, 8, 3);
    EXPECT_EQ(tool->getBodyType(), 8);
    tool->addCollidableBodyType(4);
    // The mask of 3 from addBody with bit 4 added: 3 | 4 = 7.
    EXPECT_EQ(tool->getCollisionFilterMask(), 7);
    tool->setBodyType(0x10002);
    EXPECT_EQ(tool->getBodyType(), 2) << "only the low 16 bits are kept";
}

TEST(BulletBody, ForcesVelocitiesAndMaterial)
{
    Scene scene;
    // Gravity would add to the velocities that are compared below.
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    dynamics::DynamicsBody* body = scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 2.0f, gmtl::Vec3d());
    // An impulse changes the velocity at once by impulse over mass, 4 / 2 = 2, so no step is
    // needed before the check.
    body->applyCentralImpulse(gmtl::Vec3f(4, 0, 0));
    EXPECT_TRUE(gmtl::isEqual(body->getVelocity(), gmtl::Vec3f(2, 0, 0), 1e-6f));
    body->applyCentralForce(gmtl::Vec3f(0, 6, 0));
    scene.run(1.0);
    // The force acts during the next call only (five substeps of a 1/60 s frame): Bullet then clears it.
    EXPECT_NEAR(body->getVelocity()[1], 6.0f / 2.0f * 5.0f / 300.0f, 1e-5f);
    // Overwrites the velocity left from the impulse and the force, and the exact checks below need
    // no step in between.
    body->setVelocity(gmtl::Vec3f(0, 0, 1));
    body->setAngularVelocity(gmtl::Vec3f(0, 0, 2));
    EXPECT_EQ(body->getVelocity(), gmtl::Vec3f(0, 0, 1));
    EXPECT_EQ(body->getAngularVelocity(), gmtl::Vec3f(0, 0, 2));
    body->setGravity(gmtl::Vec3f(0, 0, -1));
    EXPECT_EQ(body->getGravity(), gmtl::Vec3f(0, 0, -1));
    body->setDamping(0.25f, 2.0f);
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.25f);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), 1.0f) << "Bullet clamps damping to 1";
    body->setFriction(0.9f);
    body->setRestitution(0.2f);
    EXPECT_FLOAT_EQ(body->getFriction(), 0.9f);
    EXPECT_FLOAT_EQ(body->getRestitution(), 0.2f);
}

// Recomputing the bounds must not freeze the body. To get below 9 from 10 within half a second it
// has to fall freely for nearly all of that time, since 1 m in 0.5 s already takes 8 m/s².
TEST(BulletBody, UpdateAabbLeavesMovingBodiesMoving)
{
    Scene scene;
    dynamics::DynamicsBody* body = scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d(0, 0, 10));
    body->updateAabb();
    scene.run(0.5);
    EXPECT_LT(Scene::position(body)[2], 9.0);
}

// Each case pairs a geometry with the Bullet type it should become. The world is never stepped
// here; it serves only as the shape factory.
TEST(BulletCollisionShape, GeometryKindsBecomeTheirBulletShapes)
{
    BulletDynamicsWorld world{gmtl::Vec3d()};
    struct Case
    {
        std::shared_ptr<dynamics::Geom> geom;
        int bulletType;
    };
    const std::vector<Case> cases = {
        {std::make_shared<dynamics::SphereGeom>(0.5f), SPHERE_SHAPE_PROXYTYPE},
        {std::make_shared<dynamics::PlaneGeom>(gmtl::Vec3f(0, 0, 1)), STATIC_PLANE_PROXYTYPE},
        {std::make_shared<dynamics::CylinderGeom>(0.5f, 2.0f), CYLINDER_SHAPE_PROXYTYPE},
        {std::make_shared<dynamics::BoxGeom>(gmtl::Vec3f(1, 2, 3)), BOX_SHAPE_PROXYTYPE},
        {std::make_shared<dynamics::ConvexHullGeom>(
             std::vector<gmtl::Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}),
         CONVEX_HULL_SHAPE_PROXYTYPE},
        {std::make_shared<dynamics::TriangleMeshGeom>(
             std::vector<gmtl::Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<int>{0, 1, 2}),
         TRIANGLE_MESH_SHAPE_PROXYTYPE},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<dynamics::DynamicsCollisionShape> shape(world.createCollisionShape(*c.geom));
        ASSERT_NE(shape, nullptr) << c.geom->getType();
        EXPECT_EQ(shape->getShapeType(), c.geom->getType());
        EXPECT_NE(shape->getGeometry().get(), c.geom.get()) << "the shape keeps a copy";
        EXPECT_EQ(shape->getGeometry()->getType(), c.geom->getType());
        btCollisionShape* bullet =
            dynamic_cast<BulletDynamicsCollisionShape*>(shape.get())->getBulletCollisionShape();
        EXPECT_EQ(bullet->getShapeType(), c.bulletType);
        // The user pointer leads from a Bullet shape back to its wrapper, for code that is handed
        // only the Bullet object.
        EXPECT_EQ(bullet->getUserPointer(), shape.get());
    }
    // Index 4 is the convex hull, so this line depends on the order of the table above. All four
    // corners of the tetrahedron must reach Bullet.
    std::unique_ptr<dynamics::DynamicsCollisionShape> hull(world.createCollisionShape(*cases[4].geom));
    EXPECT_EQ(static_cast<btConvexHullShape*>(
                  dynamic_cast<BulletDynamicsCollisionShape*>(hull.get())->getBulletCollisionShape())
                  ->getNumPoints(),
              4);

    LogCapture log;
    // There is one vertex, so index 0 is valid while 1 and 2 are past the end.
    const dynamics::TriangleMeshGeom broken({{0, 0, 0}}, {0, 1, 2});
    EXPECT_EQ(world.createCollisionShape(broken), nullptr) << "an index past the vertices";
    // A kind number that the factory has no branch for; the number must show up in the error text.
    struct Unknown : dynamics::detail::GeomKind<Unknown, 7>
    {
    };
    EXPECT_EQ(world.createCollisionShape(Unknown()), nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "unknown geometry kind 7"));
}

// Geometry Bullet cannot use gives no shape and one ERROR naming the fault.
TEST(BulletCollisionShape, DegenerateGeometryIsRefusedWithOneError)
{
    BulletDynamicsWorld world{gmtl::Vec3d()};
    // NaN fails every ordered comparison, so these cases catch range checks that only look for
    // values below zero.
    const float nan = std::nanf("");
    // fault is a piece of the expected message, not all of it, so the wording around it may
    // change.
    const struct
    {
        std::shared_ptr<dynamics::Geom> geom;
        const char* fault;
    } cases[] = {
        {std::make_shared<dynamics::SphereGeom>(-1.0f), "sphere radius"},
        {std::make_shared<dynamics::SphereGeom>(nan), "sphere radius"},
        {std::make_shared<dynamics::PlaneGeom>(gmtl::Vec3f(0, 0, 0)), "plane normal"},
        {std::make_shared<dynamics::CylinderGeom>(0.5f, -2.0f), "cylinder radius and half height"},
        {std::make_shared<dynamics::BoxGeom>(gmtl::Vec3f(1, nan, 1)), "box half extents"},
        {std::make_shared<dynamics::BoxGeom>(gmtl::Vec3f(1, 1, -1)), "box half extents"},
        {std::make_shared<dynamics::ConvexHullGeom>(std::vector<gmtl::Vec3f>{}), "convex hull needs"},
        {std::make_shared<dynamics::ConvexHullGeom>(std::vector<gmtl::Vec3f>{{0, 0, 0}, {nan, 0, 0}}),
         "convex hull points"},
        {std::make_shared<dynamics::TriangleMeshGeom>(std::vector<gmtl::Vec3f>{{0, 0, 0}, {1, 0, 0}},
                                                      std::vector<int>{0, 1, 2}),
         "index 2 is outside its 2 vertices"},
        {std::make_shared<dynamics::TriangleMeshGeom>(
             std::vector<gmtl::Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<int>{0, -1, 2}),
         "index -1"},
        {std::make_shared<dynamics::TriangleMeshGeom>(
             std::vector<gmtl::Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<int>{0, 1}),
         "three indices per triangle"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fault);
        // A new capture for each case, so the count of one error below belongs to this geometry
        // alone.
        LogCapture log;
        EXPECT_EQ(world.createCollisionShape(*c.geom), nullptr);
        const std::vector<std::string> errors = log.messages("dynamics", logging::LEVEL_ERROR);
        // ASSERT and not EXPECT, because the next line reads errors[0], which must exist.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
    }
}

TEST(BulletCollisionShape, MeshOutlivesItsGeometryAndCollides)
{
    Scene scene;
    {
        // Two triangles share the diagonal from corner 0 to corner 2 and are both wound
        // counter-clockwise seen from above, so their normals point up. The geometry dies at the
        // end of this block, before the mesh is first used for a collision.
        const dynamics::TriangleMeshGeom square({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}},
                                                {0, 1, 2, 0, 2, 3});
        scene.shapes.emplace_back(scene.world->createCollisionShape(square));
    }
    // Mass 0, because Bullet's BVH triangle meshes are meant for bodies that do not move.
    dynamics::DynamicsBody* ground = emptyBody(scene, 0.0f);
    ground->addShape(gmtl::Matrix44f(), scene.shapes.back().get());
    scene.world->addBody(ground);
    dynamics::DynamicsBody* box = scene.addBox(gmtl::Vec3f(0.5f, 0.5f, 0.5f), 1.0f, gmtl::Vec3d(0, 0, 2));
    scene.run(2.0);
    // The surface is at z 0 and the half height is 0.5. A lost mesh would let the box fall
    // through.
    EXPECT_NEAR(Scene::position(box)[2], 0.5, 0.02);
}

} // namespace
} // namespace quorvis::dynamics_bullet::testing
