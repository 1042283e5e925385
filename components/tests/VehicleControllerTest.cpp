// The vehicle controller driving a box in the physics back end, without gravity.
#include "components/VehicleController.h"
#include "components/testing/TestInputs.h"
#include "components/tests/VehicleTestSupport.h"

namespace quorvis::components::test
{
namespace
{

// Counts the physics substeps.
class SubstepCounter : public agent::Component
{
public:
    const char* getClassName() override { return "SubstepCounter"; }
    void prePhysicsTick() override { ++substeps; }
    int substeps = 0;
};

// A 1000 kg box 2 x 4 x 1 m (long along its forward +Y) floating 20 m up, with a controller without damping.
class VehicleControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.getWorld());
        scene.getWorld()->setGravity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
        counter = new SubstepCounter;
        scene.getRoot().addComponent(counter);
        body = addBoxAgent(scene, scene.getRoot(), "car", gmtl::Vec3f(1.0f, 2.0f, 0.5f), mass,
                           gmtl::Vec3d(0.0, 0.0, 20.0));
        car = scene.getRoot().getChild("car");
        controller = new VehicleController;
        controller->setValue("linearDamping", 0.0f);
        controller->setValue("angularDamping", 0.0f);
        car->addComponent(controller);
    }
    void TearDown() override { testing::releaseAll(); }

    // Steps the world alone by `seconds`; answers the substeps taken.
    int step(float seconds)
    {
        const int before = counter->substeps;
        scene.getWorld()->stepSimulation(seconds);
        return counter->substeps - before;
    }

    static constexpr float mass = 1000.0f;
    static constexpr float force = 10000.0f; // impulseFactor
    static constexpr float substep = 1.0f / 300.0f;
    testing::VehicleScene scene;
    SubstepCounter* counter = nullptr;
    dynamics::DynamicsBody* body = nullptr;
    agent::AgentNode* car = nullptr;
    VehicleController* controller = nullptr;
};

// Both throttles at -1: one substep h adds 2 f h / m of forward speed. Over a frame of five substeps the
// forces pile up: Bullet clears applied forces once per step call, not per substep, so the k-th substep
// carries k times the controller's forces and the frame adds 15 x 2 f h / m, three times the 5 x that
// per-substep forces would give.
TEST_F(VehicleControllerTest, FullThrottleAddsTwiceTheForceOverMassPerSubstep)
{
    testing::setAxis("left_throttle", -1.0f);
    testing::setAxis("right_throttle", -1.0f);
    const float perSubstep = 2.0f * force * substep / mass;
    ASSERT_EQ(step(1.5f * substep), 1);
    EXPECT_NEAR(body->getVelocity()[1], perSubstep, 1e-4f);
    EXPECT_NEAR(body->getVelocity()[0], 0.0f, 1e-5f);

    ASSERT_EQ(step(frameSeconds), 5);
    EXPECT_NEAR(body->getVelocity()[1], perSubstep * (1.0f + 15.0f), 1e-3f);
    EXPECT_NEAR(gmtl::length(body->getAngularVelocity()), 0.0f, 1e-5f) << "the two forces balance";
    EXPECT_FLOAT_EQ(body->getFriction(), 0.8f) << "bodyFriction given on every driven substep";
}

// Opposite throttles turn it in place: the forces, 2 x 2.3 m apart, make a torque of 2 x 2.3 f about -Z
// (left forward, right back), with the same pile-up over the frame; the centre does not move.
TEST_F(VehicleControllerTest, OppositeThrottlesTurnInPlace)
{
    testing::setAxis("left_throttle", -1.0f);
    testing::setAxis("right_throttle", 1.0f);
    ASSERT_EQ(step(frameSeconds), 5);
    const float inertia = mass / 12.0f * (2.0f * 2.0f + 4.0f * 4.0f);
    const float expected = -2.0f * 2.3f * force * substep * 15.0f / inertia;
    EXPECT_NEAR(body->getAngularVelocity()[2], expected, 0.03f * std::fabs(expected));
    EXPECT_NEAR(gmtl::length(body->getVelocity()), 0.0f, 1e-3f);
}

// Axes at rest, or the enabling button named and not held: the body is not touched at all.
TEST_F(VehicleControllerTest, IdleOrDisabledLeavesTheBodyAlone)
{
    body->setDamping(0.1f, 0.2f);
    body->setFriction(0.3f);
    testing::setAxis("left_throttle", 0.005f);
    testing::setAxis("right_throttle", -0.01f);
    step(frameSeconds);
    controller->setValue("buttonThatWillEnableIt", "drive");
    testing::setAxis("left_throttle", -1.0f);
    step(frameSeconds);
    EXPECT_FLOAT_EQ(body->getLinearDamping(), 0.1f);
    EXPECT_FLOAT_EQ(body->getAngularDamping(), 0.2f);
    EXPECT_FLOAT_EQ(body->getFriction(), 0.3f);
    EXPECT_EQ(gmtl::length(body->getVelocity()), 0.0f);

    testing::holdButton("drive", true);
    step(frameSeconds);
    EXPECT_GT(body->getVelocity()[1], 0.0f) << "held, it drives";
}

// Moved to another agent, the controller drives that agent's body, never the one it drove before, even once
// the first agent is gone.
TEST_F(VehicleControllerTest, DrivesTheAgentItIsOnNow)
{
    testing::setAxis("left_throttle", -1.0f);
    testing::setAxis("right_throttle", -1.0f);
    step(frameSeconds);
    dynamics::DynamicsBody* other = addBoxAgent(
        scene, scene.getRoot(), "other", gmtl::Vec3f(1.0f, 2.0f, 0.5f), mass, gmtl::Vec3d(10.0, 0.0, 20.0));
    car->removeComponent(controller);
    scene.getRoot().getChild("other")->addComponent(controller);
    const gmtl::Vec3f carVelocity = body->getVelocity();
    step(frameSeconds);
    EXPECT_EQ(body->getVelocity(), carVelocity) << "the first car coasts";
    const float otherSpeed = other->getVelocity()[1];
    EXPECT_GT(otherSpeed, 0.0f);

    scene.getRoot().removeChild(car);
    delete car;
    step(frameSeconds);
    EXPECT_GT(other->getVelocity()[1], otherSpeed);
}

} // namespace
} // namespace quorvis::components::test
