// The hinge controller's step on a recording joint: input shaping, load, clamp, buttons, lift reduction,
// limits, and the joints it must leave alone.
#include "components/HingeController.h"

#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "components/testing/TestInputs.h"
#include "dynamics/testing/FakeDynamicsJoints.h"
#include "logging/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace quorvis::components::test
{
namespace
{

using Clock = std::chrono::steady_clock;
using dynamics::testing::FakeD6Joint;
using dynamics::testing::FakeRevoluteJoint;
using testing::holdButton;
using testing::setAxis;

// An agent with the hinge named "motor" (limits -1..1, at rest at 0.2) and a controller on it reading the
// axis "hingeAxis".
struct HingeRig
{
    HingeRig()
    {
        joint = new FakeRevoluteJoint;
        joint->floats["AngularLimitLower"] = -1.0f;
        joint->floats["AngularLimitUpper"] = 1.0f;
        joint->floats["AngularPosition"] = 0.2f;
        auto* component = new agent::JointComponent;
        component->setJoint(joint);
        component->setName("motor");
        agent.addComponent(component);
        controller = new HingeController;
        controller->setValue("inputName", "hingeAxis");
        controller->setValue("motorName", "motor");
        agent.addComponent(controller);
    }
    ~HingeRig() { testing::releaseAll(); }

    // Steps once to start the clock, waits, steps again: answers the second step's target change and the
    // bounds of the time the controller can have measured between the two steps.
    struct Step
    {
        double change, minSeconds, maxSeconds;
    };
    Step measureStep()
    {
        const Clock::time_point beforeFirst = Clock::now();
        controller->prePhysicsUpdate();
        const Clock::time_point afterFirst = Clock::now();
        const float before = controller->getTarget();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const Clock::time_point beforeSecond = Clock::now();
        controller->prePhysicsUpdate();
        const Clock::time_point afterSecond = Clock::now();
        const std::chrono::duration<double> shortest = beforeSecond - afterFirst,
                                            longest = afterSecond - beforeFirst;
        return {controller->getTarget() - before, shortest.count(), longest.count()};
    }

    agent::AgentNode agent{"arm"};
    FakeRevoluteJoint* joint;
    HingeController* controller;
};

// The step is seconds x rate; the seconds are bracketed by the test's own clock.
void expectRate(const HingeRig::Step& step, double rate)
{
    const double tolerance = 1e-6;
    if (rate >= 0.0)
    {
        EXPECT_GE(step.change, step.minSeconds * rate - tolerance);
        EXPECT_LE(step.change, step.maxSeconds * rate + tolerance);
    }
    else
    {
        EXPECT_LE(step.change, step.minSeconds * rate + tolerance);
        EXPECT_GE(step.change, step.maxSeconds * rate - tolerance);
    }
}

TEST(HingeController, StepFollowsTheShapedInputFactorAndLoad)
{
    struct Case
    {
        int exponent;
        float axis, factor, load;
        double rate; // expected step per second
    };
    const Case cases[] = {
        {1, 0.5f, 1.0f, 0.0f, 0.5},   {2, -0.5f, 1.0f, 0.0f, -0.25}, {3, -0.5f, 1.0f, 0.0f, -0.125},
        {2, 0.5f, 2.0f, 0.0f, 0.5},   {1, 0.5f, 1.0f, 0.5f, 0.25},   {1, -0.8f, 1.0f, 1.0f, 0.0},
        {1, 0.005f, 1.0f, 0.0f, 0.0}, // an axis within 0.01 leaves the target
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "exponent " << c.exponent << " axis " << c.axis << " load " << c.load);
        HingeRig rig;
        rig.controller->setValue("inputFunctionExponent", c.exponent);
        rig.controller->setValue("inputToForceFactor", c.factor);
        rig.controller->setLoad(c.load);
        setAxis("hingeAxis", c.axis);
        const HingeRig::Step step = rig.measureStep();
        expectRate(step, c.rate);
        // Whatever the step, both limits are pinned at the target.
        EXPECT_EQ(rig.joint->floats["AngularLimitLower"], rig.controller->getTarget());
        EXPECT_EQ(rig.joint->floats["AngularLimitUpper"], rig.controller->getTarget());
        EXPECT_EQ(rig.joint->floats["BiasFactor"], 0.5f);
        EXPECT_EQ(rig.joint->floats["AngularLimitSoftness"], 0.0f);
        EXPECT_EQ(rig.joint->floats["RelaxationFactor"], 0.0f);
    }
}

// The first step reads the joint and counts from itself: however long the controller waited since it was
// made (a slow model load), the joint does not jump.
TEST(HingeController, FirstStepReadsTheJointAndDoesNotJump)
{
    HingeRig rig;
    rig.controller->setValue("inputToForceFactor", 100.0f);
    setAxis("hingeAxis", 1.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rig.controller->prePhysicsUpdate();
    EXPECT_TRUE(rig.controller->getLimitsRead());
    EXPECT_FLOAT_EQ(rig.controller->getTarget(), 0.2f) << "the joint's own angle, unchanged";
}

TEST(HingeController, StepIsClampedAndTheTargetStaysWithinOrderedLimits)
{
    HingeRig rig;
    rig.controller->setValue("inputToForceFactor", 1000.0f);
    rig.controller->setValue("maxMotorForce", 0.1f);
    setAxis("hingeAxis", -1.0f);
    const HingeRig::Step step = rig.measureStep();
    EXPECT_NEAR(step.change, -0.1, 1e-6) << "at most maxMotorForce a frame";

    for (int i = 0; i < 20; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        rig.controller->prePhysicsUpdate();
    }
    EXPECT_FLOAT_EQ(rig.controller->getTarget(), -1.0f) << "held at the lower limit";

    // Limits not in order (a hinge that turns freely) do not clamp.
    HingeRig free;
    free.joint->floats["AngularLimitLower"] = 3.0f;
    free.joint->floats["AngularLimitUpper"] = -3.0f;
    free.controller->setValue("inputToForceFactor", 1000.0f);
    free.controller->setValue("maxMotorForce", 0.5f);
    for (int i = 0; i < 12; ++i)
    {
        free.controller->prePhysicsUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_LT(free.controller->getTarget(), -3.0f);
}

TEST(HingeController, EnableAndDisableButtonsGateTheStep)
{
    struct Case
    {
        const char* field;
        bool held;
        bool moves;
    };
    const Case cases[] = {
        {"buttonThatWillEnableIt", false, false},
        {"buttonThatWillEnableIt", true, true},
        {"buttonThatWillDisableIt", true, false},
        {"buttonThatWillDisableIt", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.field << (c.held ? " held" : " not held"));
        HingeRig rig;
        rig.controller->setValue(c.field, "hinge_gate");
        setAxis("hingeAxis", 1.0f);
        holdButton("hinge_gate", c.held);
        const HingeRig::Step step = rig.measureStep();
        if (c.moves)
            expectRate(step, 1.0);
        else
            EXPECT_EQ(step.change, 0.0);
    }
}

// A joint pulling harder than the trigger while both bodies rise scales the step by the multiplier.
TEST(HingeController, HeavyLiftReducesTheStep)
{
    struct Case
    {
        float forceZ, velocityAZ, velocityBZ;
        double rate;
    };
    const Case cases[] = {
        {25000.0f, 0.1f, 0.2f, 0.25},
        {-25000.0f, 0.1f, 0.2f, 0.25},
        {25000.0f, 0.1f, 0.0f, 1.0},
        {15000.0f, 0.1f, 0.2f, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << "force " << c.forceZ << " velocities " << c.velocityAZ << ", " << c.velocityBZ);
        HingeRig rig;
        rig.controller->setValue("motorReductionMultiplier", 0.25f);
        rig.joint->forceOnA = gmtl::Vec3f(0.0f, 0.0f, c.forceZ);
        rig.joint->velocityA = gmtl::Vec3f(0.0f, 0.0f, c.velocityAZ);
        rig.joint->velocityB = gmtl::Vec3f(0.0f, 0.0f, c.velocityBZ);
        setAxis("hingeAxis", 1.0f);
        expectRate(rig.measureStep(), c.rate);
    }
}

TEST(HingeController, InitialisationSetsTheAxisAndTheJointsFactors)
{
    const std::pair<int, gmtl::Vec3f> axes[] = {{0, gmtl::Vec3f(1.0f, 0.0f, 0.0f)},
                                                {1, gmtl::Vec3f(0.0f, 1.0f, 0.0f)},
                                                {2, gmtl::Vec3f(0.0f, 0.0f, 1.0f)},
                                                {7, gmtl::Vec3f(1.0f, 0.0f, 0.0f)}};
    for (const auto& [axis, expected] : axes)
    {
        HingeRig rig;
        rig.controller->setValue("axisOfRotation", axis);
        rig.controller->setValue("biasFactor", 0.3f);
        rig.controller->setValue("relaxationFactor", 0.7f);
        rig.controller->setValue("limitSoftness", 0.9f);
        EXPECT_EQ(rig.controller->initialize(), rig.controller);
        EXPECT_EQ(rig.controller->getRotationAxis(), expected) << axis;
        EXPECT_FLOAT_EQ(rig.joint->floats["BiasFactor"], 0.3f);
        EXPECT_FLOAT_EQ(rig.joint->floats["RelaxationFactor"], 0.7f);
        EXPECT_FLOAT_EQ(rig.joint->floats["AngularLimitSoftness"], 0.9f);
    }
}

// A joint component of the wrong kind, or none of that name, skips the step as a missing one does: the
// joint is not touched and nothing is read.
TEST(HingeController, WrongOrMissingJointSkipsTheStep)
{
    agent::AgentNode arm("arm");
    auto* d6 = new FakeD6Joint;
    auto* component = new agent::JointComponent;
    component->setJoint(d6);
    component->setName("motor");
    arm.addComponent(component);
    for (const char* motor : {"motor", "elsewhere"})
    {
        auto* controller = new HingeController;
        controller->setValue("inputName", "hingeAxis");
        controller->setValue("motorName", motor);
        arm.addComponent(controller);
        setAxis("hingeAxis", 1.0f);
        controller->initialize();
        controller->prePhysicsUpdate();
        EXPECT_FALSE(controller->getLimitsRead()) << motor;
    }
    EXPECT_TRUE(d6->calls.empty());
    testing::releaseAll();

    HingeController detached;
    detached.prePhysicsUpdate();
    EXPECT_FALSE(detached.getLimitsRead());
}

TEST(HingeController, LogsEachStepOnItsCategory)
{
    logging::testing::LogCapture log({"components.hinge"});
    HingeRig rig;
    rig.controller->prePhysicsUpdate();
    const std::vector<std::string> lines = log.messages("components.hinge", logging::LEVEL_DEBUG);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Angular Motor Force : arm : 0");
}

} // namespace
} // namespace quorvis::components::test
