// The tracked vehicle controller: its fields, a failed set-up and the link animation of the demo track model.
#include "agent/AgentNode.h"
#include "components/AdvancedAnimationManager.h"
#include "components/TrackedVehicleController.h"
#include "components/testing/TestInputs.h"
#include "components/tests/VehicleTestSupport.h"
#include "logging/testing/LogCapture.h"

#include <osgAnimation/Animation>
#include <osgDB/ReadFile>

#include <cfloat>
#include <cmath>
#include <list>
#include <sstream>

namespace quorvis::components::test
{
namespace
{

// Checks the controller in widening circles: alone on its default values, then on a box in a
// physics scene with settings that must fail, and finally the animation manager on the demo model
// without any controller. The first two go through the named field access, so they need no setters
// of their own. The last passes its own times to update, so each phase can be worked out by hand.
const char* const tankTrack = "assets/visualizers/models/physics/Tank/track.osgt";

TEST(TrackedVehicleFields, ThirtySevenNamesAndNoSpeedLimitByDefault)
{
    TrackedVehicleController controller;
    std::list<std::string> names;
    controller.getFieldNames(names);
    EXPECT_EQ(names.size(), 37u);
    float limit = 0.0f;
    controller.getAccessor("maxLinearSpeed")
        .accessor->getValue(controller.getAccessor("maxLinearSpeed").object, &limit);
    EXPECT_EQ(limit, FLT_MAX);
    std::ostringstream values;
    controller.printValues(values);
    // The comma is part of the match: without it, a length of 10 or 1.5 would pass as well.
    EXPECT_NE(values.str().find("trackLength=1,"), std::string::npos) << values.str();
}

TEST(TrackedVehicleSetUp, MissingModelLeavesTheFrameStepsIdleAndBadDivisorsWarn)
{
    testing::VehicleScene scene;
    dynamics::DynamicsBody* body =
        addBoxAgent(scene, scene.getRoot(), "hull", gmtl::Vec3f(1, 2, 0.5f), 1000.0f, gmtl::Vec3d(0, 0, 0.5));
    logging::testing::LogCapture log({"components"}, logging::LEVEL_WARN);
    auto* controller = new TrackedVehicleController;
    controller->setAsString("leftTrackModelFile", "no/such/track.osgt");
    controller->setAsString("numTrackLinks", "0");
    controller->setAsString("maxNumCurvedTractionQueriesPerTrackWheel", "0");
    agent::AgentNode* hull = scene.getRoot().getChild("hull");
    hull->addComponent(controller);
    controller->initialize();
    EXPECT_FALSE(controller->isInitialized());
    EXPECT_TRUE(log.contains("Failed to open left track model file: no/such/track.osgt"));
    EXPECT_TRUE(log.contains("numTrackLinks must be above 0"));
    EXPECT_TRUE(log.contains("maxNumCurvedTractionQueriesPerTrackWheel must be above 0"));
    // The 0 given above does not survive as a divisor: the field itself now holds 1, so later
    // divisions see the corrected value.
    EXPECT_EQ(controller->getAsString("numTrackLinks"), "1");
    testing::holdButton("throttle_toggle", true);
    testing::setAxis("left_throttle", -1.0f);
    // Only Y, the box's forward axis, is compared later, so any settling along Z during the run
    // does not matter.
    const gmtl::Vec3f before = body->getVelocity();
    scene.run(0.2f);
    EXPECT_TRUE(controller->getLeftQueries().empty());
    EXPECT_NEAR(body->getVelocity()[1], before[1], 1e-3) << "no drive without a set-up";
    testing::releaseAll();
}

TEST(TrackAnimation, PhaseFollowsThePeriodDirectionAndPause)
{
    osg::ref_ptr<osg::Node> model = osgDB::readRefNodeFile(tankTrack);
    ASSERT_TRUE(model);
    auto* own = dynamic_cast<osgAnimation::BasicAnimationManager*>(model->getUpdateCallback());
    ASSERT_NE(own, nullptr);
    osg::ref_ptr<AdvancedAnimationManager> manager = new AdvancedAnimationManager(*own);
    ASSERT_EQ(manager->getAnimationList().size(), 1u);
    osgAnimation::Animation& links = *manager->getAnimationList().front();
    EXPECT_NEAR(links.computeDurationFromChannels(), 1.0, 1e-9) << "one time unit per link";
    EXPECT_STREQ(manager->className(), "BasicAnimationManager");

    manager->update(10.0);
    manager->playAll();
    links.setDuration(0.5); // two links a second
    manager->update(10.0);
    manager->update(10.1);
    // 0.1 s of a 0.5 s period is a phase of 0.2. The reversed step below takes the same 0.2 off
    // again, and one more goes to -0.2, which wraps to 0.8.
    EXPECT_NEAR(manager->phase, 0.2, 1e-9);
    manager->reversed = true;
    manager->update(10.2);
    EXPECT_NEAR(manager->phase, 0.0, 1e-9);
    manager->update(10.3);
    EXPECT_NEAR(manager->phase, 0.8, 1e-9) << "wrapped below 0";
    manager->paused = true;
    manager->update(10.4);
    manager->update(11.0);
    EXPECT_NEAR(manager->phase, 0.8, 1e-9);
    manager->playAll();
    manager->reversed = false;
    manager->update(11.1);
    // 0.8 plus the 0.2 of the last 0.1 s lands on the wrap, where rounding may give 0 or just
    // under 1; the shift by 0.5 maps both to about 0.5. Had the 0.7 s of pause counted, the phase
    // would be 0.4 and this would read 0.9.
    EXPECT_NEAR(std::fmod(manager->phase + 0.5, 1.0), 0.5, 1e-6) << "the paused span does not count";
    links.setDuration(FLT_MAX);
    // 8.9 s over a period of FLT_MAX adds next to nothing.
    manager->update(20.0);
    EXPECT_NEAR(std::fmod(manager->phase + 0.5, 1.0), 0.5, 1e-6) << "an endless period holds the links";
}

} // namespace
} // namespace quorvis::components::test
