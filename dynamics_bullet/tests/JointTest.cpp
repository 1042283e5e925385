// Joints: motors, limits and the settings that map onto Bullet's constraints.
#include "dynamics/DynamicsConeTwistJoint.h"
#include "dynamics/DynamicsD6Joint.h"
#include "dynamics/DynamicsPrismaticJoint.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "dynamics_bullet/BulletDynamicsBody.h"
#include "dynamics_bullet/BulletDynamicsJoint.h"
#include "dynamics_bullet/tests/LogCapture.h"
#include "dynamics_bullet/tests/Scene.h"
#include "platform/gmtl/BulletConvert.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quorvis::dynamics_bullet::testing
{
namespace
{

using Type = dynamics::DynamicsJointType;

/// A static base at the origin and a 1 kg arm 1 m along +X, joined at (0.5, 0, 0) with frames that
/// line up with the world axes.
struct Arm : ::testing::Test
{
    // Mass 0 makes the base static. The base ends at x = 0.25 and the arm starts at 1 - 0.4 = 0.6,
    // so the boxes do not touch at the start.
    Arm()
    {
        base = scene.addBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f), 0.0f, gmtl::Vec3d(0, 0, 0));
        arm = scene.addBox(gmtl::Vec3f(0.4f, 0.1f, 0.1f), 1.0f, gmtl::Vec3d(1, 0, 0));
    }
    // Makes a joint and hands its ownership to the fixture, replacing any earlier one. The two
    // frames meet at x = 0.5, seen from the base as +0.5 and from the arm as 1 - 0.5, so each
    // joint starts at position zero. The result is null if creation failed or the joint is not a
    // Kind. The joint is not yet in the world; a test that simulates it must call addJoint.
    template <typename Kind> Kind* join(Type::Enum type, bool spring = false)
    {
        joint.reset(scene.world->createJoint(type, spring, base,
                                             gmtl::makeTrans<gmtl::Matrix44f>(gmtl::Vec3f(0.5f, 0, 0)), arm,
                                             gmtl::makeTrans<gmtl::Matrix44f>(gmtl::Vec3f(-0.5f, 0, 0))));
        return dynamic_cast<Kind*>(joint.get());
    }
    // Gives access to the Bullet body behind the interface; the cast is not checked, so it must be
    // given a body of the Bullet implementation.
    btRigidBody* rigid(dynamics::DynamicsBody* body)
    {
        return dynamic_cast<BulletDynamicsBody*>(body)->getRigidBody();
    }

    Scene scene;
    dynamics::DynamicsBody* base;
    dynamics::DynamicsBody* arm;
    // Declared after scene and therefore destroyed before it, while the world that the joint may
    // still be registered with exists.
    std::unique_ptr<dynamics::DynamicsJoint> joint;
};

TEST_F(Arm, RevoluteMotorTurnsAboutTheFramesXAxisAtItsTargetSpeed)
{
    // Without gravity the motor is the only thing that drives the arm, so the measured spin is its
    // doing.
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    auto* hinge = join<dynamics::DynamicsRevoluteJoint>(Type::REVOLUTE);
    ASSERT_NE(hinge, nullptr);
    scene.world->addJoint(hinge);
    hinge->setMaxAngularMotorForce(10.0f);
    hinge->setTargetAngularVelocity(1.5f);
    EXPECT_FLOAT_EQ(hinge->getTargetAngularVelocity(), 1.5f);
    EXPECT_FLOAT_EQ(hinge->getMaxAngularMotorForce(), 10.0f);
    scene.run(1.0);
    const gmtl::Vec3f spin = arm->getAngularVelocity();
    // Only the size of the spin is checked, not its direction; the other two axes must stay still.
    EXPECT_NEAR(std::abs(spin[0]), 1.5f, 0.01f);
    EXPECT_NEAR(spin[1], 0.0f, 1e-3f);
    EXPECT_NEAR(spin[2], 0.0f, 1e-3f);
    // The arm stays on its axis while it turns.
    EXPECT_TRUE(gmtl::isEqual(Scene::position(arm), gmtl::Vec3d(1, 0, 0), 1e-3));
}

TEST_F(Arm, RevoluteStopsAtItsLimits)
{
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    auto* hinge = join<dynamics::DynamicsRevoluteJoint>(Type::REVOLUTE);
    scene.world->addJoint(hinge);
    // The two limits differ in size, so swapped or negated ones would show up as a stop at the
    // wrong angle.
    hinge->setAngularLimit(-0.5f, 0.4f);
    hinge->setMaxAngularMotorForce(1.0f);
    // At 2 rad/s for 2 s the arm would turn about 4 rad if nothing stopped it. The second pass
    // starts from the upper stop and crosses the whole 0.9 rad range to the lower one.
    for (float speed : {2.0f, -2.0f})
    {
        hinge->setTargetAngularVelocity(speed);
        // An arm resting against its stop can fall asleep, and a sleeping body would not follow
        // the reversed motor.
        arm->activate();
        scene.run(2.0);
        const float stop = speed > 0 ? 0.4f : -0.5f;
        EXPECT_NEAR(hinge->getAngularPosition(), stop, 0.03f) << speed;
    }
}

TEST_F(Arm, RevoluteLimitSettingsAreKeptTogether)
{
    auto* hinge = join<dynamics::DynamicsRevoluteJoint>(Type::REVOLUTE);
    EXPECT_FLOAT_EQ(hinge->getAngularLimitSoftness(), 0.9f);
    EXPECT_FLOAT_EQ(hinge->getBiasFactor(), 0.3f);
    EXPECT_FLOAT_EQ(hinge->getRelaxationFactor(), 1.0f);
    hinge->setAngularLimit(-1.0f, 0.5f);
    // Bullet's hinge takes limits, softness, bias and relaxation in a single setLimit call, so
    // changing one value means passing the others again. The checks below make sure that the
    // limits survive this.
    hinge->setAngularLimitSoftness(0.5f);
    hinge->setBiasFactor(0.2f);
    float lower = 0, upper = 0;
    hinge->getAngularLimit(lower, upper);
    EXPECT_FLOAT_EQ(lower, -1.0f);
    EXPECT_FLOAT_EQ(upper, 0.5f);
    EXPECT_FLOAT_EQ(hinge->getAngularLimitSoftness(), 0.5f);
    // Reading Bullet's own constraint shows that the values reached it and were not merely
    // remembered by the wrapper.
    auto* constraint =
        static_cast<btHingeConstraint*>(dynamic_cast<BulletDynamicsJoint*>(hinge)->getBulletConstraint());
    EXPECT_FLOAT_EQ(constraint->getLimitSoftness(), 0.5f);
    EXPECT_FLOAT_EQ(constraint->getLimitBiasFactor(), 0.2f);
    hinge->setAngularERP(0.6f);
    EXPECT_FLOAT_EQ(hinge->getAngularERP(), 0.6f);
    hinge->setRotationalSpringStiffness(5.0f);
    // A revolute joint does not keep a rotational spring stiffness: after the setter the getter
    // still answers zero.
    EXPECT_EQ(hinge->getRotationalSpringStiffness(), 0.0f);
}

// While alive, Bullet's objects are made in memory filled with a non-zero pattern, as memory that held
// something else would be. The block keeps Bullet's own layout (the malloc'd address just before the
// aligned one), so either allocator frees what the other made.
struct DirtyBulletMemory
{
    // The hooks are global to Bullet, so the allocations it makes through them anywhere in the
    // process are affected while this object lives. Passing null in the destructor brings back
    // Bullet's default allocator.
    DirtyBulletMemory() { btAlignedAllocSetCustomAligned(&allocate, &release); }
    ~DirtyBulletMemory() { btAlignedAllocSetCustomAligned(nullptr, nullptr); }
    static void* allocate(std::size_t size, int alignment)
    {
        // Room for the stored pointer plus the worst padding: with 8-byte pointers and an
        // alignment of 16 that is 8 + 15 = 23 bytes.
        const std::size_t extra = sizeof(void*) + std::size_t(alignment) - 1;
        char* real = static_cast<char*>(std::malloc(size + extra));
        if (!real)
            return nullptr;
        // A float left uninitialised in this memory reads as about 0.747 and a flag byte as
        // non-zero, so a member that a constructor forgets shows up in the test.
        std::memset(real, 0x3f, size + extra);
        const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(real + sizeof(void*));
        // Rounds up to the next multiple of the alignment, which must be a power of two. With real
        // at 0x1000, start is 0x1008 and the result 0x1010; the pointer slot before it, at 0x1008,
        // still lies inside the block.
        void** aligned =
            reinterpret_cast<void**>((start + std::size_t(alignment) - 1) & ~(std::uintptr_t(alignment) - 1));
        aligned[-1] = real;
        return aligned;
    }
    static void release(void* memory)
    {
        // The slot before the aligned address holds what malloc returned, and only that address
        // may go to free. Null has no such slot and is skipped.
        if (memory)
            std::free(static_cast<void**>(memory)[-1]);
    }
};

// Nothing has set a strength: the motor starts off with target speed and maximum impulse 0, and a target
// speed alone moves nothing.
TEST_F(Arm, RevoluteMotorHasNoStrengthUntilOneIsSet)
{
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    dynamics::DynamicsRevoluteJoint* hinge = nullptr;
    {
        // The pattern is active only while the joint is being built; the inner scope ends it
        // before the simulation starts, and the hinge pointer is declared outside so that it
        // outlives the scope.
        DirtyBulletMemory dirty;
        hinge = join<dynamics::DynamicsRevoluteJoint>(Type::REVOLUTE);
    }
    scene.world->addJoint(hinge);
    EXPECT_EQ(hinge->getTargetAngularVelocity(), 0.0f);
    EXPECT_EQ(hinge->getMaxAngularMotorForce(), 0.0f);
    hinge->setTargetAngularVelocity(1.5f);
    EXPECT_EQ(hinge->getMaxAngularMotorForce(), 0.0f);
    scene.run(1.0);
    // Exact comparison is intended: with no gravity and no motor strength nothing may turn the
    // arm, not even slightly.
    EXPECT_EQ(hinge->getAngularPosition(), 0.0f);
    EXPECT_EQ(arm->getAngularVelocity()[0], 0.0f);
}

// Limits wider than half a turn on one side stay as set when another limit setting re-applies them, and
// still stop the arm.
TEST_F(Arm, RevoluteLimitsBeyondHalfATurnSurviveOtherLimitSettings)
{
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    // Each case has one limit of 3.5, beyond pi, and drives the arm towards the other, nearer one,
    // where it has to stop.
    const struct
    {
        float lower, upper, speed, stop;
    } cases[] = {{-1.0f, 3.5f, -2.0f, -1.0f}, {-3.5f, 1.0f, 2.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lower);
        auto* hinge = join<dynamics::DynamicsRevoluteJoint>(Type::REVOLUTE);
        scene.world->addJoint(hinge);
        hinge->setAngularLimit(c.lower, c.upper);
        // Both setters apply the limits again, which is where a wide limit could be altered.
        hinge->setAngularLimitSoftness(0.8f);
        hinge->setBiasFactor(0.3f);
        float lower = 0, upper = 0;
        hinge->getAngularLimit(lower, upper);
        // An angle wrapped into the range from -pi to pi would turn 3.5 into 3.5 - 6.283 = -2.783,
        // so exact equality shows that the limit came through untouched.
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
        hinge->setMaxAngularMotorForce(1.0f);
        hinge->setTargetAngularVelocity(c.speed);
        scene.run(2.0);
        EXPECT_NEAR(hinge->getAngularPosition(), c.stop, 0.03f);
        // The joint leaves the world before it is destroyed, and the arm goes back to its start at
        // rest, so that the next hinge begins at angle zero.
        scene.world->removeJoint(hinge);
        joint.reset();
        rigid(arm)->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(1, 0, 0)));
        rigid(arm)->setAngularVelocity(btVector3(0, 0, 0));
    }
}

TEST_F(Arm, PrismaticMotorStopsAtTheLinearLimit)
{
    scene.world->setGravity(gmtl::Vec3f(0, 0, 0));
    auto* slider = join<dynamics::DynamicsPrismaticJoint>(Type::PRISMATIC);
    ASSERT_NE(slider, nullptr);
    scene.world->addJoint(slider);
    slider->setLinearLimit(0.0f, 0.3f);
    slider->setMaxLinearMotorForce(50.0f);
    slider->setTargetLinearVelocity(1.0f);
    // The test never switches the motor on itself; it must be enabled by now for the target speed
    // to have an effect.
    EXPECT_TRUE(slider->getLinearMotorEnabled());
    scene.run(2.0);
    // At 1 m/s the arm would travel 2 m in this time; the limit holds it at 0.3, which puts its
    // centre at 1 + 0.3.
    EXPECT_NEAR(slider->getLinearPosition(), 0.3f, 0.02f);
    EXPECT_NEAR(Scene::position(arm)[0], 1.3, 0.02);
    EXPECT_NEAR(Scene::position(arm)[1], 0.0, 1e-3);
    // Both start with values that differ from the expected ones, so the getter must write each of
    // them.
    float lower = 1, upper = 0;
    slider->getLinearLimit(lower, upper);
    EXPECT_EQ(lower, 0.0f);
    EXPECT_FLOAT_EQ(upper, 0.3f);
}

TEST_F(Arm, PrismaticHoldsItsLimitUnderLoad)
{
    scene.world->setGravity(gmtl::Vec3f(-9.8f, 0, 0)); // along the slider, towards the base
    auto* slider = join<dynamics::DynamicsPrismaticJoint>(Type::PRISMATIC);
    scene.world->addJoint(slider);
    // With the motor off, the limit alone has to carry the load.
    slider->setLinearMotorEnabled(false);
    slider->setLinearLimit(-0.2f, 0.2f);
    scene.run(2.0);
    // At -0.2 the arm's near end is at 0.8 - 0.4 = 0.4, still clear of the base at 0.25, so it is
    // the limit and not a contact that stops it.
    EXPECT_NEAR(slider->getLinearPosition(), -0.2f, 0.02f);
}

TEST_F(Arm, D6KeepsItsLinearLimitsUnderLoad)
{
    auto* d6 = join<dynamics::DynamicsD6Joint>(Type::D6);
    ASSERT_NE(d6, nullptr);
    scene.world->addJoint(d6);
    // A D6 joint starts with its linear motors enabled, and they could hold the arm up before it
    // reaches the limit.
    d6->setLinearMotorEnabled(false, false, false);
    // Equal lower and upper limits lock an axis. Only z is left free, so the arm sinks under
    // gravity until it meets -0.25.
    d6->setLinearLimit(gmtl::Vec3f(0, 0, -0.25f), gmtl::Vec3f(0, 0, 0.25f));
    d6->setAngularLimit(gmtl::Vec3f(0, 0, 0), gmtl::Vec3f(0, 0, 0));
    scene.run(2.0);
    EXPECT_NEAR(Scene::position(arm)[2], -0.25, 0.02);
    EXPECT_NEAR(Scene::position(arm)[0], 1.0, 0.02);
    EXPECT_NEAR(d6->getLinearCurrentDifference()[2], -0.25f, 0.02f);
    gmtl::Vec3f lower, upper;
    d6->getLinearLimit(lower, upper);
    EXPECT_EQ(lower, gmtl::Vec3f(0, 0, -0.25f));
    EXPECT_EQ(upper, gmtl::Vec3f(0, 0, 0.25f));
}

TEST_F(Arm, D6SettingsMapOntoTheConstraint)
{
    auto* d6 = join<dynamics::DynamicsD6Joint>(Type::D6);
    EXPECT_FALSE(d6->isSpring());
    bool x = false, y = false, z = false;
    d6->getLinearMotorEnabled(x, y, z);
    EXPECT_TRUE(x && y && z) << "linear motors start enabled";
    EXPECT_EQ(d6->getAngularPosition(), gmtl::Vec3f(0, 0, 0));

    // Linear damping and linear softness are each a single value for all three axes, and the x
    // component decides. The different y and z values given here make that visible.
    d6->setLinearDamping(gmtl::Vec3f(0.5f, 0.7f, 0.9f));
    EXPECT_EQ(d6->getLinearDamping(), gmtl::Vec3f(0.5f, 0.5f, 0.5f));
    d6->setLinearLimitSoftness(gmtl::Vec3f(0.6f, 0.1f, 0.1f));
    EXPECT_EQ(d6->getLinearLimitSoftness(), gmtl::Vec3f(0.6f, 0.6f, 0.6f));
    d6->setAngularLimit(gmtl::Vec3f(-4, -1, 0), gmtl::Vec3f(4, 1, 0));
    gmtl::Vec3f lower, upper;
    d6->getAngularLimit(lower, upper);
    EXPECT_EQ(lower, gmtl::Vec3f(-4, -1, 0)) << "angular limits are stored as given";
    // Pairs a setter with its getter so that one loop can check settings that keep a separate
    // value for each axis.
    struct Pair
    {
        void (dynamics::DynamicsD6Joint::*set)(const gmtl::Vec3f&);
        gmtl::Vec3f (dynamics::DynamicsD6Joint::*get)() const;
        const char* name;
    };
    using J = dynamics::DynamicsD6Joint;
    // Three different components expose mixed-up axes, and all three are exact in binary, so they
    // can be compared with EXPECT_EQ.
    const gmtl::Vec3f value(0.25f, 0.5f, 0.75f);
    for (const Pair& p :
         {Pair{&J::setTargetLinearVelocity, &J::getTargetLinearVelocity, "target linear velocity"},
          Pair{&J::setTargetAngularVelocity, &J::getTargetAngularVelocity, "target angular velocity"},
          Pair{&J::setLinearMotorForce, &J::getLinearMotorForce, "linear motor force"},
          Pair{&J::setAngularMotorForce, &J::getAngularMotorForce, "angular motor force"},
          Pair{&J::setAngularDamping, &J::getAngularDamping, "angular damping"},
          Pair{&J::setAngularLimitSoftness, &J::getAngularLimitSoftness, "angular softness"},
          Pair{&J::setAngularStopERP, &J::getAngularStopERP, "angular stop ERP"},
          Pair{&J::setLinearERP, &J::getLinearERP, "linear ERP"},
          Pair{&J::setLinearStopERP, &J::getLinearStopERP, "linear stop ERP"},
          Pair{&J::setLinearStopCFM, &J::getLinearStopCFM, "linear stop CFM"},
          Pair{&J::setLinearCFM, &J::getLinearCFM, "linear CFM"}})
    {
        (d6->*p.set)(value);
        EXPECT_EQ((d6->*p.get)(), value) << p.name;
    }
    d6->setTranslationalSpringStiffness(value);
    // Without the spring flag the stiffness is not kept, and the getter answers zero.
    EXPECT_EQ(d6->getTranslationalSpringStiffness(), gmtl::Vec3f());
}

TEST_F(Arm, PrismaticLinearErpIsKept)
{
    auto* slider = join<dynamics::DynamicsPrismaticJoint>(Type::PRISMATIC);
    slider->setLinearERP(0.35f);
    EXPECT_FLOAT_EQ(slider->getLinearERP(), 0.35f);
    slider->setLinearStopCFM(0.01f);
    EXPECT_FLOAT_EQ(slider->getLinearStopCFM(), 0.01f);
}

TEST_F(Arm, SpringFlagMakesASixDofSpringWhateverTheType)
{
    // The spring flag overrides the requested type: asking for a prismatic joint still gives a D6,
    // in both its interface and its reported type.
    auto* spring = join<dynamics::DynamicsD6Joint>(Type::PRISMATIC, true);
    ASSERT_NE(spring, nullptr);
    EXPECT_TRUE(spring->isSpring());
    EXPECT_EQ(spring->getJointType(), Type::D6);
    EXPECT_NE(dynamic_cast<btGeneric6DofSpringConstraint*>(
                  dynamic_cast<BulletDynamicsJoint*>(spring)->getBulletConstraint()),
              nullptr);
    bool x = false, y = false, z = false;
    spring->getLinearMotorEnabled(x, y, z);
    EXPECT_TRUE(x && y && z) << "enabling the springs enables their motors";
    spring->getAngularMotorEnabled(x, y, z);
    EXPECT_TRUE(x && y && z);

    // Each spring setting reaches its own three axes: 0 to 2 translational, 3 to 5 rotational.
    auto* constraint = static_cast<btGeneric6DofSpringConstraint*>(
        dynamic_cast<BulletDynamicsJoint*>(spring)->getBulletConstraint());
    spring->setTranslationalSpringStiffness(gmtl::Vec3f(10, 20, 30));
    spring->setRotationalSpringStiffness(gmtl::Vec3f(40, 50, 60));
    spring->setTranslationalSpringDamping(gmtl::Vec3f(0.1f, 0.2f, 0.3f));
    spring->setRotationalSpringDamping(gmtl::Vec3f(0.4f, 0.5f, 0.6f));
    spring->setTranslationalSpringEquilibrium(gmtl::Vec3f(1, 2, 3));
    spring->setRotationalSpringEquilibrium(gmtl::Vec3f(-0.1f, -0.2f, -0.3f));
    // The expected values in Bullet's axis order, the translational triple followed by the
    // rotational one. No value repeats within an array, so a setting that lands on the wrong axis
    // fails.
    const float stiffness[] = {10, 20, 30, 40, 50, 60};
    const float damping[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    const float equilibrium[] = {1, 2, 3, -0.1f, -0.2f, -0.3f};
    for (int axis = 0; axis < 6; ++axis)
    {
        EXPECT_FLOAT_EQ(constraint->getStiffness(axis), stiffness[axis]) << axis;
        EXPECT_FLOAT_EQ(constraint->getDamping(axis), damping[axis]) << axis;
        EXPECT_FLOAT_EQ(constraint->getEquilibriumPoint(axis), equilibrium[axis]) << axis;
    }
    // The stiffness was set to 10, 20, 30 and has reached the constraint, so the wrapper's getter
    // cannot be used to check it.
    EXPECT_EQ(spring->getTranslationalSpringStiffness(), gmtl::Vec3f()) << "spring getters answer zero";
}

TEST_F(Arm, UnknownKindsAndForeignBodiesAreRefused)
{
    LogCapture log;
    // The cast makes a type value that createJoint does not know. It returns null, which passes
    // through join's reset and dynamic_cast unchanged.
    EXPECT_EQ(join<dynamics::DynamicsJoint>(static_cast<Type::Enum>(1)), nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "unknown joint type 1"));
    EXPECT_EQ(scene.world->createJoint(Type::D6, false, nullptr, gmtl::Matrix44f(), arm, gmtl::Matrix44f()),
              nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "createJoint: no body given"));
    scene.world->addJoint(nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "addJoint: no joint given"));
}

TEST_F(Arm, FeedbackReportsTheLoadOnlyWhileEnabled)
{
    auto* hinge = join<dynamics::DynamicsRevoluteJoint>(Type::REVOLUTE);
    scene.world->addJoint(hinge);
    // Equal limits lock the hinge, so the arm hangs rigidly from the base and the load settles.
    hinge->setAngularLimit(0.0f, 0.0f);
    EXPECT_TRUE(hinge->getFeedbackEnabled()) << "joints are made with feedback on";
    scene.run(0.5);
    // The base holds the arm's weight.
    EXPECT_NEAR(hinge->getAppliedForceOnBodyB()[2], 9.8f, 0.2f);
    EXPECT_NEAR(hinge->getAppliedForceOnBodyA()[2], -9.8f, 0.2f);
    // Switching off twice, and on twice below, checks that a repeated call changes nothing and
    // that reporting still works afterwards.
    hinge->setFeedbackEnabled(false);
    hinge->setFeedbackEnabled(false);
    EXPECT_FALSE(hinge->getFeedbackEnabled());
    EXPECT_EQ(hinge->getAppliedForceOnBodyB(), gmtl::Vec3f());
    scene.run(0.1);
    hinge->setFeedbackEnabled(true);
    hinge->setFeedbackEnabled(true);
    scene.run(0.1);
    EXPECT_NEAR(hinge->getAppliedForceOnBodyB()[2], 9.8f, 0.2f);

    // The vector starts with two entries to show that getBodyVelocities appends: the base's
    // velocity goes to index 2 and the arm's to index 3.
    std::vector<gmtl::Vec3f> velocities(2);
    arm->setVelocity(gmtl::Vec3f(0, 1, 0));
    hinge->getBodyVelocities(velocities);
    ASSERT_EQ(velocities.size(), 4u);
    EXPECT_EQ(velocities[2], gmtl::Vec3f());
    EXPECT_EQ(velocities[3], gmtl::Vec3f(0, 1, 0));
}

TEST_F(Arm, RegistrationAndInterpenetration)
{
    auto* hinge = join<dynamics::DynamicsRevoluteJoint>(Type::REVOLUTE);
    // Bullet's own constraint count is compared with the wrapper's joint list, since the two have
    // to stay in step.
    btDynamicsWorld* bullet = scene.world->getWorld();
    // Changing the flag before the joint is added must not add it behind the world's back.
    hinge->setInterpenetrationAllowed(true);
    EXPECT_EQ(bullet->getNumConstraints(), 0);
    scene.world->addJoint(hinge);
    LogCapture log;
    // The second registration is refused with a warning, and both counts remain at one.
    scene.world->addJoint(hinge);
    EXPECT_TRUE(log.contains(logging::LEVEL_WARN, "already in the world"));
    EXPECT_EQ(bullet->getNumConstraints(), 1);
    EXPECT_EQ(scene.world->getJoints().size(), 1u);
    EXPECT_FALSE(rigid(arm)->checkCollideWith(rigid(base)));

    // Bullet takes the collision flag when a constraint is added, so changing it on a registered
    // joint must end with the constraint registered exactly once.
    hinge->setInterpenetrationAllowed(false);
    EXPECT_EQ(bullet->getNumConstraints(), 1);
    EXPECT_TRUE(rigid(arm)->checkCollideWith(rigid(base)));

    scene.world->removeJoint(hinge);
    EXPECT_EQ(bullet->getNumConstraints(), 0);
    EXPECT_TRUE(scene.world->getJoints().empty());
    hinge->setName("boom");
    EXPECT_EQ(hinge->name, "boom");
    int owner = 0;
    hinge->setUserData(&owner);
    EXPECT_EQ(hinge->getUserData(), &owner);
    // A joint that has been removed still knows the world that created it.
    EXPECT_EQ(hinge->getDynamicsWorld(), scene.world.get());
}

TEST_F(Arm, ConeTwistLimitsAndMotorTarget)
{
    auto* cone = join<dynamics::DynamicsConeTwistJoint>(Type::CONE_TWIST);
    ASSERT_NE(cone, nullptr);
    auto* constraint =
        static_cast<btConeTwistConstraint*>(dynamic_cast<BulletDynamicsJoint*>(cone)->getBulletConstraint());
    const gmtl::Vec3f angles(0.1f, -0.2f, 0.3f);
    cone->setTargetAngularPosition(angles);
    EXPECT_EQ(cone->getTargetAngularPosition(), angles);
    const gmtl::Quatf expected = gmtl::makeRot<gmtl::Quatf>(gmtl::EulerAngleXYZf(0.1f, -0.2f, 0.3f));
    // Checked before any limit is set, since Bullet clamps the target into the limits.
    EXPECT_TRUE(gmtl::isEquiv(gmtl::fromBullet(constraint->getMotorTarget()), expected, 1e-5f))
        << gmtl::fromBullet(constraint->getMotorTarget()) << " vs " << expected;
    // A target alone does not switch the motor on; a non-zero force does, and a force of zero
    // switches it off again.
    EXPECT_FALSE(constraint->isMotorEnabled());
    cone->setAngularMotorForce(gmtl::Vec3f(5, 0, 0));
    EXPECT_TRUE(constraint->isMotorEnabled());
    cone->setAngularMotorForce(gmtl::Vec3f(0, 0, 0));
    EXPECT_FALSE(constraint->isMotorEnabled());
    cone->setTwistLimit(-0.4f, 0.4f);
    float lower = 0, upper = 0;
    cone->getTwistLimit(lower, upper);
    EXPECT_FLOAT_EQ(lower, -0.4f);
    EXPECT_FLOAT_EQ(upper, 0.4f);
    cone->setSwingLimit(0.3f, 0.2f);
    // The spans in the constraint are twice the given swing limits, 0.3 to 0.6 and 0.2 to 0.4,
    // just as the twist limits -0.4 and 0.4 make a span of 0.8. The swing getter below halves them
    // again.
    EXPECT_FLOAT_EQ(constraint->getSwingSpan1(), 0.6f);
    EXPECT_FLOAT_EQ(constraint->getSwingSpan2(), 0.4f);
    EXPECT_FLOAT_EQ(constraint->getTwistSpan(), 0.8f) << "the twist span is kept";
    float swing1 = 0, swing2 = 0;
    cone->getSwingLimit(swing1, swing2);
    EXPECT_FLOAT_EQ(swing1, 0.3f);
    EXPECT_FLOAT_EQ(swing2, 0.2f);

    // Like the D6's linear damping, this is one value for all axes, taken from x.
    cone->setAngularDamping(gmtl::Vec3f(0.2f, 0.9f, 0.9f));
    EXPECT_EQ(cone->getAngularDamping(), gmtl::Vec3f(0.2f, 0.2f, 0.2f));
}

} // namespace
} // namespace quorvis::dynamics_bullet::testing
