// The demo excavator built from its files, its arm moved by the hinge controllers of its agent file.
#include "components/HingeController.h"
#include "components/testing/TestInputs.h"
#include "components/tests/VehicleTestSupport.h"
#include "logging/testing/LogCapture.h"

#include <array>
#include <map>

namespace quorvis::components::test
{
namespace
{

const char* const controllers[] = {"baseJointController", "arm1JointController", "arm2JointController",
                                   "bucketJointController"};
const std::map<std::string, std::string> motors = {{"baseJointController", "base_groupConstraint1"},
                                                   {"arm1JointController", "arm1_groupConstraint1"},
                                                   {"arm2JointController", "arm2_groupConstraint1"},
                                                   {"bucketJointController", "bucket_groupConstraint1"}};

class ExcavatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.getWorld());
        vehicle = scene.buildVehicle(testing::VehicleScene::demoModelsFolder(), "Excavator", lifted(0.02));
        ASSERT_NE(vehicle, nullptr);
        for (const char* name : controllers)
        {
            auto* controller = dynamic_cast<HingeController*>(vehicle->getComponent(name));
            ASSERT_NE(controller, nullptr) << name;
            hinges[name] = controller;
            joints[name] = hinge(*vehicle, motors.at(name));
            ASSERT_NE(joints[name], nullptr) << name;
        }
        // Settle on the ground, every hinge held where it stands.
        scene.run(0.5f);
        for (const char* name : controllers)
            rest[name] = joints[name]->getAngularPosition();
    }
    void TearDown() override { testing::releaseAll(); }

    testing::VehicleScene scene;
    agent::AgentNode* vehicle = nullptr;
    std::map<std::string, HingeController*> hinges;
    std::map<std::string, dynamics::DynamicsRevoluteJoint*> joints;
    std::map<std::string, float> rest;
};

TEST_F(ExcavatorTest, TheAgentFileNamesEveryComponentAfterItsJoint)
{
    for (const char* name : controllers)
    {
        EXPECT_EQ(hinges[name]->getAsString("motorName"), motors.at(name));
        EXPECT_TRUE(hinges[name]->getLimitsRead()) << name << " has stepped";
        EXPECT_NEAR(rest[name], 0.0f, 0.01f) << name << " stands at its built angle";
    }
    for (const char* body : {"hull", "cab", "arm1", "arm2", "bucket"})
        EXPECT_NE(bodyOf(vehicle->getChild(body)), nullptr) << body;
    agent::Component* heightFields = vehicle->getComponent("hullHeightFields");
    ASSERT_NE(heightFields, nullptr);
    EXPECT_STREQ(heightFields->getClassName(), "EnsureHeightFieldAtLocation");
    EXPECT_EQ(heightFields->getAsString("hullName"), "hull");
}

// "arm1Joint" at 0.5 for 2 s: the target grows at 0.5 rad/s (factor 1) and the boom follows it within three
// target steps and 5 mrad (a frame's step is 8 mrad) until the target stops at the upper limit, 25 degrees;
// the three other hinges, pinned at their angles, hold within 1 mrad.
TEST_F(ExcavatorTest, TheBoomFollowsItsTargetToTheLimitWhileTheOtherJointsHold)
{
    const float upper = float(25.0 * pi / 180.0);
    HingeController* boom = hinges["arm1JointController"];
    dynamics::DynamicsRevoluteJoint* boomJoint = joints["arm1JointController"];
    testing::setAxis("arm1Joint", 0.5f);
    const float startTarget = boom->getTarget();
    float previousTarget = startTarget;
    std::array<float, 3> recentSteps{};
    const auto start = std::chrono::steady_clock::now();
    float worstLag = 0.0f;
    double rateAtHalfway = 0.0;
    int frame = 0;
    runPaced(
        scene, 2.0f,
        [&]
        {
            ++frame;
            // Behind by about one and a half steps (12 mrad at 8 mrad a frame). The target follows wall time
            // while physics steps a fixed frame, so a frame the machine delays makes a longer step, which the
            // joint takes a few frames to catch up with: the bound follows the last three steps.
            const float step = boom->getTarget() - previousTarget;
            previousTarget = boom->getTarget();
            recentSteps = {step, recentSteps[0], recentSteps[1]};
            if (boom->getTarget() < upper - 0.02f)
                worstLag = std::max(worstLag, std::fabs(boomJoint->getAngularPosition() - boom->getTarget()) -
                                                  (recentSteps[0] + recentSteps[1] + recentSteps[2]));
            if (frame == 30)
            {
                const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
                rateAtHalfway = (boom->getTarget() - startTarget) / elapsed.count();
            }
            for (const char* name : {"baseJointController", "arm2JointController", "bucketJointController"})
                EXPECT_NEAR(joints[name]->getAngularPosition(), rest[name], 1e-3)
                    << name << " frame " << frame;
        });
    EXPECT_LT(worstLag, 0.005f) << "the boom follows the integrated target within three steps and 5 mrad";
    EXPECT_NEAR(rateAtHalfway, 0.5, 0.05) << "axis x factor, per second of wall time";
    EXPECT_FLOAT_EQ(boom->getTarget(), upper) << "the target stops at the limit";
    EXPECT_NEAR(boomJoint->getAngularPosition(), upper, 0.01f);
}

// With the soil load at 0.5 the boom goes at half the rate; at 1 it holds whatever the axis says. The
// bucket's digging component, which writes the load every frame, is taken out first.
TEST_F(ExcavatorTest, LoadSlowsAndStopsTheBoom)
{
    agent::AgentNode* bucket = vehicle->getChild("bucket");
    ASSERT_NE(bucket, nullptr);
    agent::Component* digging = bucket->getComponent("BucketDigging");
    ASSERT_NE(digging, nullptr);
    bucket->removeComponent(digging);
    delete digging;
    HingeController* boom = hinges["arm1JointController"];
    dynamics::DynamicsRevoluteJoint* boomJoint = joints["arm1JointController"];
    testing::setAxis("arm1Joint", -0.5f);
    boom->setLoad(0.5f);
    float target = boom->getTarget();
    auto start = std::chrono::steady_clock::now();
    runPaced(scene, 0.5f, [] {});
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_NEAR((boom->getTarget() - target) / elapsed.count(), -0.25, 0.03);
    EXPECT_NEAR(boomJoint->getAngularPosition(), boom->getTarget(), 0.02f);

    boom->setLoad(1.0f);
    target = boom->getTarget();
    runPaced(scene, 0.5f, [] {});
    EXPECT_EQ(boom->getTarget(), target);
    EXPECT_NEAR(boomJoint->getAngularPosition(), target, 0.005f);
}

// Driven 5 s on both tracks with "throttle_toggle" held and the arm's axes at rest, the excavator runs along
// its forward axis (the arm's mass counts in the drive force, 2.5 m/s^2 x the total), its hull stays level
// and every hinge holds where it stood within 10 mrad. Paced, as the hinge controllers run on wall time.
TEST_F(ExcavatorTest, DrivesOnItsTracksWithTheArmHeld)
{
    dynamics::DynamicsBody* hull = bodyOf(vehicle->getChild("hull"));
    ASSERT_NE(hull, nullptr);
    auto* tracks = vehicle->getChild("hull")->getComponent("TrackedVehicleController");
    ASSERT_NE(tracks, nullptr);
    const gmtl::Vec3d start = positionOf(*hull), forward = axisOf(*hull, 1);
    testing::holdButton("throttle_toggle", true);
    testing::setAxis("left_throttle", -1.0f);
    testing::setAxis("right_throttle", -1.0f);
    runPaced(scene, 5.0f, [] {});
    const gmtl::Vec3d moved = positionOf(*hull) - start;
    const double ahead = gmtl::dot(moved, forward);
    EXPECT_GT(ahead, 3.0);
    // The two tracks do not meet the ground alike: the path bends a little.
    EXPECT_LT(std::fabs(moved[0] * forward[1] - moved[1] * forward[0]), 0.1 * ahead) << "sideways";
    EXPECT_GT(axisOf(*hull, 2)[2], 0.99) << "level";
    for (const char* name : controllers)
        EXPECT_NEAR(joints[name]->getAngularPosition(), rest[name], 0.01f) << name;
}

} // namespace
} // namespace quorvis::components::test
