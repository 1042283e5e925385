// The test doubles answer as the real world would where other libraries' tests rely on it.
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsUpdateHandler.h"
#include "dynamics/testing/FakeCollisionShape.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsJoints.h"
#include "dynamics/testing/FakeDynamicsWorld.h"
#include "dynamics/testing/FakeHeightFieldBody.h"
#include "platform/gmtl/gmtl.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvis::dynamics::testing
{
namespace
{

// Takes ownership of each part handed out, so loaded parts are deleted with the collector. Joints
// and bodies write to one list, because the order between the two kinds is what the test checks.
struct Collector : DynamicsBodyFunctor
{
    void handleJoint(DynamicsJoint* joint) override
    {
        order.push_back("joint " + joint->name);
        joints.emplace_back(joint);
    }
    void handleBody(DynamicsBody* body) override
    {
        order.push_back("body " + body->getTargetName());
        bodies.emplace_back(body);
    }
    std::vector<std::string> order;
    std::vector<std::unique_ptr<DynamicsJoint>> joints;
    std::vector<std::unique_ptr<DynamicsBody>> bodies;
};

TEST(FakeDynamicsWorld, LoadModelAddsToTheWorldAndHandsOutJointsBeforeBodies)
{
    FakeDynamicsWorld world;
    // A joint and a body are both called boom; the prefixes in `order` keep them apart.
    world.models["excavator.dae"] = {
        {{"boom", DynamicsJointType::REVOLUTE}, {"slide", DynamicsJointType::PRISMATIC}},
        {"chassis", "boom"}};
    world.models["jointsOnly.dae"] = {{{"loose", DynamicsJointType::D6}}, {}};
    Collector collector;
    const gmtl::Matrix44d at = gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(1, 2, 3));
    EXPECT_EQ(world.loadModel("excavator.dae", at, &collector), DynamicsWorld::MODEL_LOADED);
    EXPECT_EQ(collector.order,
              (std::vector<std::string>{"joint boom", "joint slide", "body chassis", "body boom"}));
    // The kind of each joint has to follow its entry in the model, so the first is a revolute
    // joint and the second a prismatic one.
    EXPECT_NE(dynamic_cast<DynamicsRevoluteJoint*>(collector.joints[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<DynamicsPrismaticJoint*>(collector.joints[1].get()), nullptr);
    gmtl::Matrix44d placed;
    collector.bodies[0]->getTransform(placed);
    EXPECT_EQ(placed, at);
    for (const auto& body : collector.bodies)
    {
        EXPECT_EQ(world.getBodies().count(body.get()), 1u) << "in the world, as the real one does";
        // loadModel uses the addBody overload without filters, which means group 1 and mask -1,
        // stored as 0xffff.
        EXPECT_EQ(world.filters[body.get()], std::make_pair(1, 0xffff));
    }
    for (const auto& joint : collector.joints)
        EXPECT_EQ(world.getJoints().count(joint.get()), 1u);

    // The collector still holds the parts of the first model, so only the last entry of `order` is
    // looked at.
    EXPECT_EQ(world.loadModel("jointsOnly.dae", at, &collector), DynamicsWorld::NO_RIGID_BODIES);
    EXPECT_EQ(collector.order.back(), "joint loose");
    // The unknown path returns before the functor is considered, so no keeper is made for the
    // null.
    EXPECT_EQ(world.loadModel("missing.dae", at, nullptr), DynamicsWorld::NO_RIGID_BODIES);
}

// Without a receiver the model stays in the world, which deletes it with itself, joints first.
TEST(FakeDynamicsWorld, AModelLoadedWithoutAReceiverGoesWithTheWorld)
{
    // Lives outside the inner block because the bodies write to it while the world is being
    // destroyed.
    int deletions = 0;
    {
        FakeDynamicsWorld world;
        world.models["excavator.dae"] = {{{"boom", DynamicsJointType::REVOLUTE}}, {"chassis", "boom"}};
        EXPECT_EQ(world.loadModel("excavator.dae", gmtl::Matrix44d(), nullptr), DynamicsWorld::MODEL_LOADED);
        ASSERT_EQ(world.getBodies().size(), 2u);
        ASSERT_EQ(world.getJoints().size(), 1u);
        // Only the two bodies of the first load get the counter. The second load adds two without
        // it, so the count ends at 2 although the world held 4.
        for (DynamicsBody* body : world.getBodies())
            dynamic_cast<FakeDynamicsBody*>(body)->deletions = &deletions;
        world.calls.clear();
        EXPECT_EQ(world.loadModel("excavator.dae", gmtl::Matrix44d(), nullptr), DynamicsWorld::MODEL_LOADED);
        EXPECT_EQ(world.getBodies().size(), 4u);
    }
    EXPECT_EQ(deletions, 2);
}

// The unique_ptrs own the bodies, joint and shape; the world merely lists what is added. Removing
// a body from the world therefore does not end its life, and `a` can still be given to a joint
// afterwards.
TEST(FakeDynamicsWorld, RegistrationsAndFiltersFollowCalls)
{
    FakeDynamicsWorld world(gmtl::Vec3d(100, 200, 0));
    std::unique_ptr<DynamicsBody> a(world.createBody(2.0f, gmtl::Matrix44d()));
    std::unique_ptr<DynamicsBody> b(world.createBox(gmtl::Vec3f(1, 1, 1)));
    world.addBody(a.get());
    // The short arguments select the overload that widens them; -1 is then cut to 0xffff.
    world.addBody(b.get(), short(2), short(-1));
    EXPECT_EQ(world.getBodies().size(), 2u);
    EXPECT_EQ(world.filters[a.get()], std::make_pair(1, 0xffff));
    EXPECT_EQ(world.filters[b.get()], std::make_pair(2, 0xffff));
    world.removeBody(a.get());
    EXPECT_EQ(world.getBodies().count(a.get()), 0u);
    // Relative to the origin: 101 - 100 = 1, 199 - 200 = -1, 5 - 0 = 5.
    EXPECT_EQ(world.toLocal(gmtl::Vec3d(101, 199, 5)), gmtl::Vec3f(1, -1, 5));

    // Asks for a prismatic joint on purpose: with the spring flag set, createJoint has to ignore
    // the kind and answer with D6.
    std::unique_ptr<DynamicsJoint> spring(world.createJoint(DynamicsJointType::PRISMATIC, true, a.get(),
                                                            gmtl::Matrix44f(), b.get(), gmtl::Matrix44f()));
    EXPECT_TRUE(spring->isSpring());
    EXPECT_EQ(spring->getJointType(), DynamicsJointType::D6);
    world.addJoint(spring.get());
    EXPECT_EQ(world.getJoints().count(spring.get()), 1u);

    // The BoxGeom is a temporary that is gone after this statement, so reading its extents back
    // also shows that the shape kept a copy.
    std::unique_ptr<DynamicsCollisionShape> shape(world.createCollisionShape(BoxGeom(gmtl::Vec3f(1, 2, 3))));
    EXPECT_EQ(shape->getShapeType(), DynamicsShapeType::BOX);
    EXPECT_EQ(std::dynamic_pointer_cast<BoxGeom>(shape->getGeometry())->halfExtents, gmtl::Vec3f(1, 2, 3));
}

TEST(FakeDynamicsWorld, StepCallsTheUpdateHandlerAroundIt)
{
    struct Ticks : DynamicsUpdateHandler
    {
        // The sign tells the callbacks apart: preTick stores the negated time, so one list shows
        // both the order and the value.
        void preTick(float dt) override { seen.push_back(-dt); }
        void postTick(float dt) override { seen.push_back(dt); }
        std::vector<float> seen;
    } ticks;
    FakeDynamicsWorld world;
    world.setDynamicsUpdateHandler(&ticks);
    world.setTimeScale(2.0f);
    world.stepSimulation(0.25f);
    // 0.25 seconds at a time scale of 2 make 0.5 in both ticks, while `steps` keeps 0.25. These
    // values are exact in binary, so comparing floats with == is sound.
    EXPECT_EQ(ticks.seen, (std::vector<float>{-0.5f, 0.5f}));
    EXPECT_EQ(world.steps, (std::vector<float>{0.25f}));
}

TEST(FakeDynamicsBody, PlacementEditsTheStoredTransform)
{
    FakeDynamicsBody body;
    int deletions = 0;
    const gmtl::Quatd q = gmtl::makeRot<gmtl::Quatd>(gmtl::AxisAngled(0.5, 0, 0, 1));
    body.setRotation(q);
    // Set after the rotation, so the checks below show that neither setter wipes out the other's
    // part of the transform.
    body.setPosition(gmtl::Point3d(1, 2, 3));
    gmtl::Matrix44d m;
    body.getTransform(m);
    EXPECT_EQ(gmtl::makeTrans<gmtl::Vec3d>(m), gmtl::Vec3d(1, 2, 3));
    // The rotation is converted to a matrix and back, hence a tolerance; the translation is
    // compared exactly.
    EXPECT_TRUE(gmtl::isEquiv(gmtl::makeRot<gmtl::Quatd>(m), q, 1e-12));
    body.applyCentralForce(gmtl::Vec3f(1, 0, 0));
    body.applyCentralForce(gmtl::Vec3f(0, 2, 0));
    // Forces add up until cleared: (1, 0, 0) + (0, 2, 0) = (1, 2, 0).
    EXPECT_EQ(body.force, gmtl::Vec3f(1, 2, 0));
    // getTransform was called as well but is absent: reading the placement leaves no entry.
    EXPECT_EQ(body.calls, (std::vector<std::string>{"setRotation", "setPosition", "applyCentralForce",
                                                    "applyCentralForce"}));

    auto* counted = new FakeDynamicsBody;
    counted->deletions = &deletions;
    delete counted;
    EXPECT_EQ(deletions, 1);
}

TEST(FakeJoints, GettersAnswerWhatWasSetOrPreset)
{
    FakeRevoluteJoint hinge;
    hinge.setAngularLimit(-0.5f, 1.0f);
    // Values without a setter in use here are preset by name in the map the getter reads.
    hinge.floats["AngularPosition"] = 0.25f;
    float lower = 0, upper = 0;
    hinge.getAngularLimit(lower, upper);
    EXPECT_EQ(lower, -0.5f);
    EXPECT_EQ(upper, 1.0f);
    EXPECT_EQ(hinge.getAngularPosition(), 0.25f);

    FakeD6Joint d6;
    d6.setLinearMotorEnabled(true, false, true);
    // Each flag starts at the opposite of the expected value, so a getter that writes nothing
    // would fail.
    bool x = false, y = true, z = false;
    d6.getLinearMotorEnabled(x, y, z);
    EXPECT_TRUE(x && !y && z);
    d6.setLinearCurrentDifference(gmtl::Vec3f(0, 0, 0.3f));
    EXPECT_EQ(d6.getLinearCurrentDifference(), gmtl::Vec3f(0, 0, 0.3f));

    // Starts with two entries to show that the call appends: the size goes from 2 to 4, and index
    // 2 is the first new entry, the velocity of body A.
    std::vector<gmtl::Vec3f> velocities(2);
    d6.velocityA = gmtl::Vec3f(1, 0, 0);
    d6.getBodyVelocities(velocities);
    EXPECT_EQ(velocities.size(), 4u);
    EXPECT_EQ(velocities[2], gmtl::Vec3f(1, 0, 0));
    d6.forceOnA = gmtl::Vec3f(5, 0, 0);
    // With feedback off the getter must answer a zero vector, although forceOnA is still preset.
    d6.setFeedbackEnabled(false);
    EXPECT_EQ(d6.getAppliedForceOnBodyA(), gmtl::Vec3f());
}

TEST(FakeHeightFieldBody, PagesComeAndGo)
{
    FakeDynamicsWorld world;
    std::unique_ptr<DynamicsHeightFieldBody> field(world.createHeightField());
    float heights[4] = {0, 1, 2, 3};
    // `page` owns the shape. deletePage only takes it off the body's list, so the shape is deleted
    // once, at the end of the test.
    std::unique_ptr<DynamicsCollisionShape> page(
        field->addPage(nullptr, gmtl::Vec3d(1, 2, 0), gmtl::Vec2f(4, 4), gmtl::Vec2i(2, 2), heights, 0, 3));
    auto& fake = dynamic_cast<FakeHeightFieldBody&>(*field);
    ASSERT_EQ(fake.pages.size(), 1u);
    EXPECT_EQ(fake.pages[0].heights, heights);
    EXPECT_EQ(page->getShapeType(), DynamicsShapeType::HEIGHT_FIELD_PAGE);
    field->deletePage(page.get());
    EXPECT_TRUE(fake.pages.empty());
    // Compared as DynamicsBody pointers, because the bases of one object can lie at different
    // addresses.
    EXPECT_EQ(field->asBody(), static_cast<DynamicsBody*>(&fake));
}

} // namespace
} // namespace quorvis::dynamics::testing
