// The chase camera: its heading follower, its keys, settling at any frame rate and run time, and the eye's
// clearance over the terrain.
#include "components/tests/CameraTestSupport.h"

#include "logging/testing/LogCapture.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/gmtl/OsgConvert.h"
#include "terrain/TerrainManager.h"

#include <osg/Geode>
#include <osg/Geometry>

#include <cmath>

namespace quorvis::components::test
{
namespace
{

// Tests a camera that trails a vehicle, first the heading step alone and then the whole follower
// in a running viewer. The table test calls followHeading on a bare ChaseHeading. The fixture puts
// a follower on an agent called "vehicle", and its tests start it with key 3, move the vehicle or
// the eye between frames and read the resulting view matrix or log. Timing tests go through
// frameAt, which dictates the reference time; the others use the base fixture's frame. The order
// matters in both: a pose set between frames takes effect in the next one.
constexpr double degrees = M_PI / 180.0;

TEST(ChaseHeading, FollowsTheShortestTurnWithItsRateLimited)
{
    // In each row headingAfter is heading + rateAfter * s, wrapped into one turn. First row: from
    // 10 to 350 degrees the short way is -20 degrees (-0.349066); the rate reaches -0.0698132 in
    // 0.1 s, so the heading moves by -0.00698 to 0.167552.
    const struct
    {
        const char* name;
        float heading, rate;
        double target;
        float s;
        // The rate never exceeds the error in size: 0.48 with an error of 0.1 becomes 0.1. The
        // limit of 3 applies as well, so an error of 3.1 leaves a rate of 3.
        float err, rateAfter, headingAfter;
    } cases[] = {
        {"across 0 backwards", float(10 * degrees), 0.0f, 350 * degrees, 0.1f, -0.349066f, -0.0698132f,
         0.167552f},
        {"wraps below 0", 0.001f, 0.0f, 350 * degrees, 1.0f, -0.175533f, -0.175533f, 6.108652f},
        {"across 0 forwards", float(350 * degrees), 0.0f, 10 * degrees, 0.1f, 0.349066f, 0.0698132f,
         6.115633f},
        {"rate limited by err", 0.0f, 0.48f, 0.1, 0.1f, 0.1f, 0.1f, 0.01f},
        {"rate above a negative err", 0.1f, 0.52f, 0.0, 0.1f, -0.1f, -0.1f, 0.09f},
        {"clamped to +3", 0.0f, 2.9f, 3.1, 1.0f, 3.1f, 3.0f, 3.0f},
        {"clamped to -3", 3.1f, -2.9f, 0.0, 1.0f, -3.1f, -3.0f, 0.1f},
        {"a rate against err jumps to err", 0.0f, -5.0f, 1.0, 0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ChaseHeading state{c.heading, c.rate};
        EXPECT_NEAR(followHeading(state, c.target, c.s), c.err, 1e-5);
        EXPECT_NEAR(state.headingRate, c.rateAfter, 1e-5);
        EXPECT_NEAR(state.heading, c.headingAfter, 1e-5);
        // The heading stays in the half-open range from 0 to a full turn, so 0.001 - 0.175533 must
        // come out as 6.108652, not as a negative angle.
        EXPECT_GE(state.heading, 0.0f);
        EXPECT_LT(state.heading, float(2 * M_PI));
    }
}

class ChaseCamera : public CameraTest
{
protected:
    void SetUp() override
    {
        // The base class makes the application core first, because addFollower hangs the new agent
        // under that core's root.
        CameraTest::SetUp();
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        chase = addFollower("vehicle");
        vehicle = chase->getAgentNode();
    }
    void TearDown() override
    {
        // Only a test that called putGroundAt has a quad to remove. The overlay node is the
        // terrain manager's, not the fixture's, so the quad is taken out explicitly.
        if (ground)
            terrain::TerrainManager::instance()->getOverlayNode()->removeChild(ground.get());
        dt::DynamicTerrainManager::instance()->clear();
        CameraTest::TearDown();
    }
    // One frame whose frame stamp reads `referenceTime` seconds, the key (when given) pressed in it.
    void frameAt(double referenceTime, const std::string& key = "")
    {
        if (!key.empty())
            agent::Input::instance()->pressButton(key);
        osgViewer::Viewer* viewer = app->getViewer();
        viewer->advance();
        // This has to follow advance(), which stamps the frame from the viewer's own clock, and
        // precede the traversals, which read the stamp.
        viewer->getFrameStamp()->setReferenceTime(referenceTime);
        viewer->eventTraversal();
        viewer->updateTraversal();
        agent::Input::instance()->update();
        if (!key.empty())
            agent::Input::instance()->releaseButton(key);
    }
    void turnVehicle(double angle)
    {
        vehicle->setRotation(gmtl::fromOsg(osg::Quat(angle, osg::Vec3d(0, 0, 1))));
    }
    // The view's horizontal direction against the vehicle's forward one, in radians (-pi, pi].
    double viewOffAxis()
    {
        osg::Vec3d eye, centre, up;
        app->getViewer()->getCamera()->getViewMatrixAsLookAt(eye, centre, up);
        const osg::Vec3d view = centre - eye;
        const osg::Vec3d forward = gmtl::toOsg(vehicle->getRotation()) * osg::Vec3d(0, 1, 0);
        // Both angles are measured from +Y towards +X, so the convention cancels in the
        // difference. The remainder takes out whole turns: 170 against -170 degrees gives -20, not
        // 340.
        return std::remainder(std::atan2(view.x(), view.y()) - std::atan2(forward.x(), forward.y()),
                              2 * M_PI);
    }
    // Seconds after a 90 degree turn until the view stays within 1 % of the turn of the vehicle's heading,
    // at `rate` frames per second from `start` seconds of run time.
    double settleTime(double rate, double start)
    {
        const double step = 1.0 / rate;
        double t = start;
        // A frame before the key sets the previous time to `start`, so the frame that starts the
        // follower is one step long and not the whole gap since the last run.
        frameAt(t);
        frameAt(t += step, "3");
        // The end is fixed once, on entry. These 20 s let the follower come to rest behind the
        // vehicle, so that the turn is measured from a steady state.
        for (const double end = t + 20.0; t < end;)
            frameAt(t += step);
        EXPECT_NEAR(viewOffAxis(), 0.0, 1e-3) << "behind the vehicle";
        turnVehicle(90 * degrees);
        const double turned = t;
        double settled = -1.0;
        while (t < turned + 20.0)
        {
            frameAt(t += step);
            // Leaving the band discards the time noted so far. An overshoot that swings out past
            // 0.9 degrees therefore counts as unsettled, and the last entry into the band is what
            // is returned.
            if (std::abs(viewOffAxis()) > 0.9 * degrees)
                settled = -1.0;
            else if (settled < 0.0)
                settled = t - turned;
        }
        // Key 1 hands the view back, since a further 3 does nothing while the follower is active.
        // With the vehicle turned back to 0 as well, the next call starts from the same state.
        frameAt(t += step, "1");
        turnVehicle(0.0);
        return settled;
    }
    void putGroundAt(double z)
    {
        // A level square of 1 km centred on the origin, its corners counter-clockwise seen from
        // above.
        osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
        for (const auto& [x, y] : {std::pair{-500, -500}, {500, -500}, {500, 500}, {-500, 500}})
            corners->push_back(osg::Vec3(float(x), float(y), float(z)));
        osg::ref_ptr<osg::Geometry> quad = new osg::Geometry;
        quad->setVertexArray(corners.get());
        quad->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
        ground = new osg::Geode;
        ground->addDrawable(quad.get());
        terrain::TerrainManager::instance()->getOverlayNode()->addChild(ground.get());
    }

    // Both pointers lead into the agent tree under the core's root, so they must not be used once
    // the base TearDown has killed the core.
    CameraFollowComponent* chase = nullptr;
    agent::AgentNode* vehicle = nullptr;
    osg::ref_ptr<osg::Geode> ground;
};

TEST_F(ChaseCamera, KeysStartStopAndGiveTheViewBack)
{
    frame("3");
    ASSERT_TRUE(chase->isActive());
    osgGA::NodeTrackerManipulator* manipulator = chase->getCameraManipulator();
    EXPECT_EQ(inView(), manipulator);
    frame();
    osg::Vec3d eye, centre, up;
    app->getViewer()->getCamera()->getViewMatrixAsLookAt(eye, centre, up);
    // With the vehicle at the origin facing +Y, this is about (0, -22.66, 10.57).
    const osg::Vec3d behindAndAbove(0.0, -25.0 * std::cos(25 * degrees), 25.0 * std::sin(25 * degrees));
    EXPECT_NEAR((eye - behindAndAbove).length(), 0.0, 1e-4) << "25 m away, 25 degrees up, behind the vehicle";
    frame("3");
    EXPECT_EQ(inView(), manipulator) << "a second 3 does nothing";

    const struct
    {
        const char* key;
        unsigned int camera;
    } backs[] = {{"1", 0}, {"2", 1}};
    for (const auto& back : backs)
    {
        frame(back.key);
        EXPECT_FALSE(chase->isActive());
        EXPECT_TRUE(applicationHasView(back.camera)) << back.key;
        frame("3");
        EXPECT_EQ(inView(), manipulator) << "started again with the same manipulator";
    }

    // No attached camera exists in this test, so nothing takes the view over: the follower stops,
    // yet its manipulator stays in the viewer.
    frame("camera_attachment");
    EXPECT_FALSE(chase->isActive());
    EXPECT_EQ(inView(), manipulator) << "left for an attached camera, frozen";
    const osg::Matrixd frozen = app->getViewer()->getCamera()->getViewMatrix();
    turnVehicle(90 * degrees);
    frame();
    frame();
    // The matrices are compared exactly, as a stopped follower must not move the view at all, even
    // with the vehicle turned by 90 degrees.
    EXPECT_EQ(app->getViewer()->getCamera()->getViewMatrix(), frozen);
}

// The step is the frame time, so a turn takes as long at any frame rate and after any run time. (With the
// reference time itself as the step, an hour into the run the follower overshoots more each frame.)
TEST_F(ChaseCamera, ATurnSettlesInTheSameTimeAtAnyFrameRateAndRunTime)
{
    // The start times leave room for the 40 s or so that each run takes, so the reference time
    // never goes backwards within the test.
    const double at60 = settleTime(60.0, 1.0);
    const double at30 = settleTime(30.0, 50.0);
    const double anHourIn = settleTime(60.0, 3600.0);
    EXPECT_GT(at60, 2.0);
    EXPECT_LT(at60, 8.0);
    EXPECT_NEAR(at30, at60, 0.2);
    EXPECT_NEAR(anHourIn, at60, 0.05);
}

TEST_F(ChaseCamera, AnEyeBelowOneMetreOverTheTerrainIsRaised)
{
    putGroundAt(2.0);
    frame("3");
    const struct
    {
        double eyeZ;
        std::vector<std::string> logged;
    } cases[] = {{2.5, {"Clamping to terrain at: 3, -20, 3"}}, {7.0, {}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.eyeZ);
        // The follower reads the eye the view had after the previous frame.
        app->getViewer()->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(3, -20, c.eyeZ),
                                                             osg::Vec3d(3, -19, c.eyeZ), osg::Vec3d(0, 0, 1));
        // Made anew for each case and after the view is set, so it holds the messages of the
        // single frame that follows.
        logging::testing::LogCapture log({"components"});
        frame();
        EXPECT_EQ(log.messages("components", logging::LEVEL_DEBUG), c.logged);
    }
}

} // namespace
} // namespace quorvis::components::test
