/*
 * Loads a small arm model into a fake world and checks the bodies, shapes and joint that arrive
 * there, the order of the calls, and who holds the objects afterwards. loadColladaModel runs the
 * whole path and hands the results to a ModelOwner; ColladaModelBuilder is used directly where a
 * test must look at the state between loading and handing over. The other tests make the world's
 * factories fail part way, or take the process-wide lock from several threads.
 */
#include "platform/collada/ColladaModelBuilder.h"
#include "platform/collada/ColladaModelLoader.h"

#include "dynamics/testing/FakeCollisionShape.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsJoints.h"
#include "dynamics/testing/FakeDynamicsWorld.h"
#include "platform/collada/tests/ColladaTestSupport.h"
#include "platform/dynamics_utils/ColladaMutex.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "platform/gmtl/Xforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace quorvis::dynamics_utils::test
{
namespace
{

using dynamics::testing::FakeCollisionShape;
using dynamics::testing::FakeDynamicsBody;
using dynamics::testing::FakeDynamicsWorld;
using dynamics::testing::FakeRevoluteJoint;

// World positions here reach 2000, where neighbouring floats lie about 1.2e-4 apart, so this
// tolerance holds only if the placement is carried in double.
constexpr double tolerance = 1e-5;

// A base on the origin, an arm 2 m up and a hinge about their common Z, with interpenetration allowed.
std::string armModel()
{
    // Three shapes in all, two on the base and then one on the arm; the failure test counts on
    // this order. Only the arm has a material, so the base shows what happens without one.
    const std::string bodies =
        rigidBody("base", "<mass>100</mass>" + boxShape(1, 1, 0.5) +
                              boxShape(0.2, 0.2, 0.2, "<translate>0 0 1</translate>")) +
        rigidBody("arm", "<mass>10</mass><physics_material><technique_common><dynamic_friction>0.9"
                         "</dynamic_friction></technique_common></physics_material>" +
                             boxShape(0.1, 1, 0.1, "<translate>0 1 0</translate>"));
    // The attachment is 2 m up in the base's frame, which is where the arm's node puts its origin,
    // so both sides meet in one point. Only Z has a range, which makes the joint a hinge.
    const std::string hinge =
        constraint("swing", "base", "arm",
                   "<interpenetrate>true</interpenetrate><limits><swing_cone_and_twist>"
                   "<min>0 0 -90</min><max>0 0 90</max></swing_cone_and_twist></limits>",
                   "<translate>0 0 2</translate>");
    return colladaDocument(bodies + hinge, node("Base", "") + node("Arm", "<translate>0 0 2</translate>"),
                           instanceBody("base", "Base") + instanceBody("arm", "Arm"));
}

// Turns a quarter about Z and then moves, so (0, 1, 0) goes to (999, 2000, 10). Far-off
// coordinates and a turn make a dropped or reversed placement visible.
gmtl::Matrix44d placement()
{
    gmtl::Matrix44d m;
    gmtl::setRot(m, gmtl::AxisAngled(3.14159265358979323846 / 2.0, 0.0, 0.0, 1.0));
    gmtl::setTrans(m, gmtl::Vec3d(1000.0, 2000.0, 10.0));
    return m;
}

gmtl::Point3d position(const gmtl::Matrix44d& m)
{
    return gmtl::makeTrans<gmtl::Point3d>(m);
}

TEST(ColladaModelBuilderTest, LoadsBodiesAndJointsIntoTheWorldAndHandsOutJointsFirst)
{
    ScratchFolder folder;
    const std::string file = folder.write("arm.dae", armModel());
    FakeDynamicsWorld world;
    ModelOwner owner(world);
    ASSERT_EQ(loadColladaModel(world, file, placement(), &owner), dynamics::DynamicsWorld::MODEL_LOADED);

    // Bodies go by the names of their nodes, Base and Arm, and not by the rigid body ids base and
    // arm. The joint comes first because it refers to both bodies.
    EXPECT_EQ(owner.order, (std::vector<std::string>{"joint swing", "body Base", "body Arm"}));
    auto* base = dynamic_cast<FakeDynamicsBody*>(owner.body("Base"));
    auto* arm = dynamic_cast<FakeDynamicsBody*>(owner.body("Arm"));
    auto* hinge = dynamic_cast<FakeRevoluteJoint*>(owner.joint("swing"));
    // A failed dynamic_cast gives null, so this also stops the test when a body or joint has the
    // wrong type.
    ASSERT_TRUE(base && arm && hinge);
    EXPECT_EQ(world.bodies, (std::set<dynamics::DynamicsBody*>{base, arm}));
    EXPECT_EQ(world.joints, (std::set<dynamics::DynamicsJoint*>{hinge}));
    EXPECT_EQ(world.filters[arm], std::make_pair(1, 0xffff));

    // The placement turns the file's Y onto -X: the arm's node 2 m up lands above the placement point.
    EXPECT_FLOAT_EQ(base->mass, 100.0f);
    EXPECT_FLOAT_EQ(arm->mass, 10.0f);
    // The node offset (0, 0, 2) lies on the turn's axis, so it just adds to the placement: 10 + 2
    // = 12.
    const gmtl::Point3d armAt = position(arm->transform);
    EXPECT_NEAR(armAt[0], 1000.0, tolerance);
    EXPECT_NEAR(armAt[1], 2000.0, tolerance);
    EXPECT_NEAR(armAt[2], 12.0, tolerance);
    // The arm's own +Y end tells the turn apart from a plain shift: 1000 - 1 = 999.
    const gmtl::Point3d armTip = arm->transform * gmtl::Point3d(0, 1, 0);
    EXPECT_NEAR(armTip[0], 999.0, tolerance);
    EXPECT_FLOAT_EQ(arm->friction, 0.9f);
    EXPECT_FLOAT_EQ(base->friction, 0.5f) << "a body without material keeps the world's friction";

    // Shapes in file order with their transforms; each body is shaped before it enters the world.
    ASSERT_EQ(base->shapes.size(), 2u);
    EXPECT_EQ(dynamic_cast<FakeCollisionShape*>(base->shapes[0])->type, dynamics::DynamicsShapeType::BOX);
    EXPECT_EQ(base->shapeTransforms[0].mState, gmtl::Matrix44f::IDENTITY);
    // The matrix is stored by columns, so index 14 is row 2 of column 3, the height of the second
    // box.
    EXPECT_FLOAT_EQ(base->shapeTransforms[1].mData[14], 1.0f);
    // find() stops at the first match, so this compares the first shape made with the first body
    // added.
    const auto addShape = std::find(world.calls.begin(), world.calls.end(), "createCollisionShape");
    const auto addBody = std::find(world.calls.begin(), world.calls.end(), "addBody");
    EXPECT_LT(addShape, addBody);

    // The hinge is about Z, limited to +-90 degrees, lets its bodies interpenetrate and is named.
    EXPECT_EQ(hinge->bodyA, base);
    EXPECT_EQ(hinge->bodyB, arm);
    // The X column of frame A points along the base's Z: the plan turned the frame so that the
    // hinge's free axis lies on X.
    EXPECT_NEAR(hinge->frameA(2, 0), 1.0f, tolerance);
    EXPECT_FLOAT_EQ(hinge->frameA.mData[14], 2.0f);
    EXPECT_NEAR(hinge->floats["AngularLimitLower"], -1.5707963f, tolerance);
    EXPECT_NEAR(hinge->floats["AngularLimitUpper"], 1.5707963f, tolerance);
    EXPECT_TRUE(hinge->interpenetrationAllowed);
    // The joint goes in last, once the bodies it connects have been added.
    EXPECT_EQ(world.calls.back(), "addJoint");
    // The whole list is compared, so an extra or repeated setter fails the test as well.
    EXPECT_EQ(hinge->calls, (std::vector<std::string>{"setAngularLimitLower", "setAngularLimitUpper",
                                                      "setInterpenetrationAllowed", "setName"}));
}

TEST(ColladaModelBuilderTest, AModelWithoutBodiesOrAFileThatFailsHasNoRigidBodies)
{
    ScratchFolder folder;
    // This document is well formed and has a node but no rigid bodies, while the broken one never
    // closes its root element. Callers get the same result for both; the ERROR entry is what tells
    // them apart.
    const std::string empty = folder.write("empty.dae", colladaDocument("", node("n", ""), ""));
    const std::string broken = folder.write("broken.dae", "<COLLADA version=\"1.4.1\">");
    for (const std::string& file : {empty, broken})
    {
        SCOPED_TRACE(file);
        FakeDynamicsWorld world;
        ModelOwner owner(world);
        LogRecorder log;
        EXPECT_EQ(loadColladaModel(world, file, gmtl::Matrix44d(), &owner),
                  dynamics::DynamicsWorld::NO_RIGID_BODIES);
        EXPECT_TRUE(owner.order.empty());
        EXPECT_TRUE(world.calls.empty()) << "the world is not touched";
        const std::vector<LogRecorder::Entry> info = log.at(logging::LEVEL_INFO);
        ASSERT_EQ(info.size(), 1u);
        EXPECT_EQ(info[0].category, "dynamics");
        EXPECT_EQ(info[0].message, "No rigid bodies in model " + file);
        EXPECT_EQ(log.at(logging::LEVEL_ERROR).size(), file == broken ? 1u : 0u);
    }
}

// A world whose factories give out after a number of calls.
class FailingWorld : public FakeDynamicsWorld
{
public:
    // Calls that may still succeed. The default of 100 is far more than the arm model needs, so a
    // test lowers just the factory it wants to fail.
    int bodiesLeft = 100, shapesLeft = 100, jointsLeft = 100;
    // Counted through pointers held by the bodies and joints, so the world has to outlive them.
    int deletedBodies = 0, deletedJoints = 0;

    dynamics::DynamicsBody* createBody(float mass, const gmtl::Matrix44d& transform) override
    {
        // The test comes before the decrement: with 1 left the first call succeeds and the second
        // returns null, as do later ones.
        if (bodiesLeft-- <= 0)
            return nullptr;
        auto* body = static_cast<FakeDynamicsBody*>(FakeDynamicsWorld::createBody(mass, transform));
        body->deletions = &deletedBodies;
        return body;
    }
    dynamics::DynamicsCollisionShape* createCollisionShape(const dynamics::Geom& geom) override
    {
        return shapesLeft-- <= 0 ? nullptr : FakeDynamicsWorld::createCollisionShape(geom);
    }
    dynamics::DynamicsJoint* createJoint(dynamics::DynamicsJointType::Enum type, bool spring,
                                         dynamics::DynamicsBody* a, const gmtl::Matrix44f& fa,
                                         dynamics::DynamicsBody* b, const gmtl::Matrix44f& fb) override
    {
        if (jointsLeft-- <= 0)
            return nullptr;
        auto* joint = FakeDynamicsWorld::createJoint(type, spring, a, fa, b, fb);
        // The cast to a reference throws if the joint is not a fake revolute one, so this world
        // suits models whose joints are hinges.
        dynamic_cast<FakeRevoluteJoint&>(*joint).deletions = &deletedJoints;
        return joint;
    }
};

TEST(ColladaModelBuilderTest, LeavesNothingBehindWhenTheWorldFailsPartWay)
{
    struct Failure
    {
        const char* label;
        int bodies, shapes, joints;
        // Bodies made before the failure, all of which must be deleted again.
        int createdBodies;
    };
    // The base uses up two shapes, so the third belongs to the arm. Two bodies are expected there
    // because the arm's body is made before its shape is.
    const Failure failures[] = {
        {"second body", 1, 100, 100, 1},
        {"third shape", 100, 2, 100, 2},
        {"the joint", 100, 100, 0, 2},
    };
    ScratchFolder folder;
    const std::string file = folder.write("arm.dae", armModel());
    for (const Failure& failure : failures)
    {
        SCOPED_TRACE(failure.label);
        FailingWorld world;
        world.bodiesLeft = failure.bodies;
        world.shapesLeft = failure.shapes;
        world.jointsLeft = failure.joints;
        LogRecorder log;
        // Declared after the world, so the builder is destroyed while the world still exists.
        ColladaModelBuilder builder(&world, gmtl::Matrix44d());
        EXPECT_FALSE(builder.load(file.c_str()));
        EXPECT_EQ(builder.getNumRigidBodies(), 0);
        EXPECT_EQ(builder.getNumConstraints(), 0);
        // A body added before the failure has to be taken out of the world again, not just
        // deleted.
        EXPECT_TRUE(world.bodies.empty());
        EXPECT_TRUE(world.joints.empty());
        EXPECT_EQ(world.deletedBodies, failure.createdBodies);
        // In all three cases the load stops before a joint exists, so there is none to delete.
        EXPECT_EQ(world.deletedJoints, 0);
        EXPECT_FALSE(log.at(logging::LEVEL_ERROR).empty());
        // Shapes are deleted too; the leak checker sees any that is not.
    }
}

TEST(ColladaModelBuilderTest, AnswersNamesForItsOwnBodiesOnly)
{
    ScratchFolder folder;
    const std::string file = folder.write("arm.dae", armModel());
    FakeDynamicsWorld world;
    ModelOwner owner(world);
    {
        // The inner block destroys the builder before the world is looked at again. The owner sits
        // outside it, so what it was handed stays alive.
        ColladaModelBuilder builder(&world, gmtl::Matrix44d());
        ASSERT_TRUE(builder.load(file.c_str()));
        ASSERT_EQ(builder.getNumRigidBodies(), 2);
        ASSERT_EQ(builder.getNumConstraints(), 1);
        EXPECT_EQ(builder.getName(builder.getRigidBody(1)), "Arm");
        EXPECT_EQ(builder.getConstraintName(0), "swing");
        // A body that did not come from this builder gets an empty name and no failure.
        FakeDynamicsBody stranger;
        EXPECT_EQ(builder.getName(&stranger), "");
        // Ownership passes over here by hand, joint first, in the same order that loadColladaModel
        // uses.
        owner.handleJoint(builder.getConstraint(0));
        owner.handleBody(builder.getRigidBody(0));
        owner.handleBody(builder.getRigidBody(1));
    }
    EXPECT_EQ(world.bodies.size(), 2u) << "the builder leaves what it made to its receiver";
}

TEST(ColladaModelBuilderTest, LoadingTakesTheProcessWideLockWhichItsHolderMayReenter)
{
    ScratchFolder folder;
    const std::string file = folder.write("arm.dae", armModel());
    FakeDynamicsWorld world;
    ModelOwner owner(world);

    // The load below runs on the thread that already holds the lock, so it would hang here if the
    // lock could not be taken twice by one thread.
    ColladaMutex::lock();
    EXPECT_EQ(loadColladaModel(world, file, gmtl::Matrix44d(), &owner),
              dynamics::DynamicsWorld::MODEL_LOADED);
    std::atomic<bool> done{false};
    // The second load has its own world and owner; it shares just the lock and the file with the
    // first.
    FakeDynamicsWorld otherWorld;
    ModelOwner otherOwner(otherWorld);
    std::thread other(
        [&]
        {
            loadColladaModel(otherWorld, file, gmtl::Matrix44d(), &otherOwner);
            done = true;
        });
    // Leaves the other thread time to finish if nothing held it back.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done) << "another thread waits for the lock";
    // Must come before join(), since the other thread cannot end while this one holds the lock.
    ColladaMutex::unlock();
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(otherOwner.bodies.size(), 2u);

    // Each load released what it took: another thread gets the lock at once.
    std::atomic<bool> locked{false};
    // The check needs a new thread: the one that loaded could take the lock again even if a load
    // had kept it. A lock still held would make join() hang.
    std::thread taker(
        [&]
        {
            ColladaMutex::lock();
            locked = true;
            ColladaMutex::unlock();
        });
    taker.join();
    EXPECT_TRUE(locked);
}

} // namespace
} // namespace quorvis::dynamics_utils::test
