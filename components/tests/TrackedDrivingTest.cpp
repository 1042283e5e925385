// The demo tank driven on flat soil of the data model (soil attributes on), in the physics back end. The
// physics ground stays flat at z = 0 while the data model's heights take the ruts.
#include "agent/AgentNode.h"
#include "components/AdvancedAnimationManager.h"
#include "components/TrackedVehicleController.h"
#include "components/testing/TestInputs.h"
#include "components/tests/VehicleTestSupport.h"
#include "logging/testing/LogCapture.h"
#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"

#include <osgAnimation/Animation>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace quorvis::components::test
{
namespace
{

constexpr double trackX = 1.35; // the tank's tracks run at x = -1.35 and 1.35

// The demo tank settled on flat soil of one profile, its controller and hull body.
struct TankOnSoil
{
    explicit TankOnSoil(const char* profile)
    {
        EXPECT_TRUE(dt::SoilProfile::load("assets/data/soil/soilProfiles.xml"));
        soil.setAttributesEnabled(true);
        soil.setCurrentSoilProfile(profile);
        // Registered before the vehicle is built: the controller takes the managers when it is made.
        dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);
        scene = std::make_unique<testing::VehicleScene>();
        vehicle = scene->buildVehicle(testing::VehicleScene::demoModelsFolder(), "Tank", lifted(0.02));
        agent::AgentNode* hull = vehicle ? vehicle->getChild("hull") : nullptr;
        controller =
            hull ? dynamic_cast<TrackedVehicleController*>(hull->getComponent("TrackedVehicleController"))
                 : nullptr;
        body = bodyOf(hull);
        if (controller && body)
            scene->run(0.5f);
    }
    ~TankOnSoil()
    {
        testing::releaseAll();
        scene.reset();
        dt::DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }
    bool ready() const { return controller && controller->isInitialized() && body; }

    void drive(float left, float right)
    {
        testing::holdButton("throttle_toggle", true);
        testing::setAxis("left_throttle", left);
        testing::setAxis("right_throttle", right);
    }
    double height(double x, double y) const
    {
        return controller->getDataProvider().getHeightOfTerrainAtLocation(gmtl::Vec3d(x, y, 0.0));
    }
    // The lowest height across a track's band at y.
    double rutBottom(double x, double y) const
    {
        double lowest = 0.0;
        for (double dx = -0.5; dx <= 0.5; dx += 0.0625)
            lowest = std::min(lowest, height(x + dx, y));
        return lowest;
    }
    double heading() const
    {
        const gmtl::Vec3d forward = axisOf(*body, 1);
        return std::atan2(-forward[0], forward[1]);
    }

    dt::HeightMapManager heights{nullptr};
    dt::SoilAttributeMapManager soil{nullptr};
    std::unique_ptr<testing::VehicleScene> scene;
    agent::AgentNode* vehicle = nullptr;
    TrackedVehicleController* controller = nullptr;
    dynamics::DynamicsBody* body = nullptr;
};

// 10 s at full throttle: the tank runs along +Y, never above "maxLinearSpeed" (8 m/s; the damping of 0.8
// holds it near 1.5 m/s), and both tracks keep their grip (the drive force, 2 m/s^2 x 10300 kg per track,
// stays below the static grip of the dry sand, 0.5525 x half the weight = 27.9 kN).
//
// Ruts: each of the four flat queries of a track carries a quarter of half the tank's 10300 kg over
// 1.25 x 0.7 m, on 0.125 m posts; Bekker's sinkage under one post's share (229 N on 0.0156 m^2) plus the
// rut's extra shift of 0.01 m gives the depth: sandy loam ("default", firm) 0.0013 + 0.01, dry sand
// ("sand", soft) 0.0146 + 0.01. The data model's press does not follow the plate exactly: it presses the
// column until the pressed soil fits beneath it, and soil pressed aside by the next patches and the wheel
// queries heaps on the rut behind them; a rut comes out between half and all of that depth (5 % over).
// Standing 10 s more leaves the ruts as they are.
TEST(TankDriving, RunsForwardWithinItsSpeedLimitAndLeavesRutsAsDeepAsTheSoilSinks)
{
    struct Soil
    {
        const char* profile;
        double depth;
    };
    double depths[2] = {};
    int s = 0;
    for (const Soil& soil : {Soil{"default", 0.0113}, Soil{"sand", 0.0246}})
    {
        SCOPED_TRACE(soil.profile);
        TankOnSoil tank(soil.profile);
        ASSERT_TRUE(tank.ready());
        const gmtl::Vec3d start = positionOf(*tank.body);
        tank.drive(-1.0f, -1.0f);
        float fastest = 0.0f;
        for (int frame = 0; frame < 600; ++frame)
        {
            tank.scene->runFrame();
            fastest = std::max(fastest, gmtl::length(tank.body->getVelocity()));
            EXPECT_TRUE(tank.controller->isLeftGripping() && tank.controller->isRightGripping()) << frame;
        }
        const gmtl::Vec3d moved = positionOf(*tank.body) - start;
        EXPECT_GT(moved[1], 10.0);
        EXPECT_NEAR(moved[0], 0.0, 0.05);
        EXPECT_LE(fastest, 8.0f);

        // Behind the start, where the tracks have passed, and under the tank's rear.
        const double y = start[1] + 5.0;
        for (double x : {-trackX, trackX})
        {
            EXPECT_LE(tank.rutBottom(x, y), -0.5 * soil.depth) << x;
            EXPECT_GE(tank.rutBottom(x, y), -1.05 * soil.depth) << x;
        }
        EXPECT_NEAR(tank.height(0.0, y), 0.0, 1e-6) << "nothing between the tracks";

        depths[s++] = tank.rutBottom(-trackX, y);

        testing::releaseAll();
        tank.scene->run(1.0f);
        const double rear = positionOf(*tank.body)[1] - 2.0;
        const double standing = tank.rutBottom(-trackX, rear);
        tank.scene->run(10.0f);
        EXPECT_NEAR(tank.rutBottom(-trackX, rear), standing, 1e-6) << "standing deepens nothing";
    }
    EXPECT_LT(depths[1], depths[0]) << "deeper in the soft soil";
}

// Frames of 2 ms against physics substeps of 1/300 s, so that every third frame runs none (Bullet then
// drops the forces set for it): the tank still drives about as far in 2 s as with frames of 1/60 s.
TEST(TankDriving, FramesShorterThanASubstepDriveAsFar)
{
    double moved[2] = {};
    for (int pace = 0; pace < 2; ++pace)
    {
        TankOnSoil tank("default");
        ASSERT_TRUE(tank.ready());
        const gmtl::Vec3d start = positionOf(*tank.body);
        tank.drive(-1.0f, -1.0f);
        const float frame = pace == 0 ? 1.0f / 60.0f : 0.002f;
        for (int i = 0; i < int(std::lround(2.0f / frame)); ++i)
            tank.scene->runFrame(frame);
        moved[pace] = positionOf(*tank.body)[1] - start[1];
        testing::releaseAll();
    }
    EXPECT_GT(moved[0], 1.0);
    EXPECT_NEAR(moved[1], moved[0], 0.15 * moved[0]);
}

// (-1, +1): the left track pushes forward at x = -1.35, the right one back at +1.35; both torques turn the
// tank clockwise seen from above (its heading falls), nearly on the spot.
TEST(TankDriving, OppositeThrottlesTurnItOnTheSpotTheWayTheTorquesSay)
{
    TankOnSoil tank("sand");
    ASSERT_TRUE(tank.ready());
    const gmtl::Vec3d start = positionOf(*tank.body);
    const double heading = tank.heading();
    tank.drive(-1.0f, 1.0f);
    tank.scene->run(2.0f);
    EXPECT_LT(tank.body->getAngularVelocity()[2], -0.1f);
    EXPECT_LT(std::remainder(tank.heading() - heading, 2.0 * pi), -0.2);
    EXPECT_LT(gmtl::length(gmtl::Vec3d(positionOf(*tank.body) - start)), 0.5);
}

// A drive force above the static grip falls to the kinetic grip and clears the gripping flag of that track
// alone; its links then run at "maxTrackLinearVelocity" (8 m/s at full throttle), the gripping track's at
// its ground speed.
TEST(TankDriving, ForceAboveTheGripSlipsThatTrackAndItsLinksRunAtTheSlippingSpeed)
{
    TankOnSoil tank("sand");
    ASSERT_TRUE(tank.ready());
    tank.controller->setValue("maxLinearAccel", 4.0f); // 41 kN a track against 27.9 kN
    logging::testing::LogCapture log({"components"}, logging::LEVEL_DEBUG);
    tank.drive(-1.0f, -0.5f);
    // Paced: the link periods come from ground speeds over wall time.
    runPaced(*tank.scene, 0.5f, [] {});
    EXPECT_FALSE(tank.controller->isLeftGripping());
    EXPECT_TRUE(tank.controller->isRightGripping());
    const std::vector<logging::testing::LogCapture::Entry> slips =
        log.entriesOn("components", logging::LEVEL_DEBUG);
    ASSERT_FALSE(slips.empty());
    const std::string& last = slips.back().message;
    ASSERT_EQ(last.rfind("Static friction exceeded. Static Force: ", 0), 0u) << last;
    // 0.5525 x 9.8 x the left track's share of 10300 kg, about half (the turn shifts it a little).
    EXPECT_NEAR(std::stod(last.substr(40)), 0.5525 * 9.8 * 5150.0, 0.05 * 0.5525 * 9.8 * 5150.0) << last;
    EXPECT_NE(last.find("Track Force: 41200"), std::string::npos) << last;

    const double link = tank.controller->getLinkLength();
    EXPECT_NEAR(link, (0.45 * pi + 5.0) * 2.0 / 56.0, 1e-6);
    const double left = tank.controller->getLeftAnimation()->getAnimationList().front()->getDuration();
    EXPECT_NEAR(left, link / 8.0, 1e-6);
    const double right = tank.controller->getRightAnimation()->getAnimationList().front()->getDuration();
    const double speed = gmtl::length(tank.body->getVelocity());
    EXPECT_GT(right, 3.0 * left) << "the gripping track runs at its ground speed, well below 8 m/s";
    const double rightSpeed = speed - tank.body->getAngularVelocity()[2] * trackX;
    // One frame's displacement over one frame's wall time: paced frames still jitter.
    EXPECT_NEAR(right, link / rightSpeed, 0.5 * link / rightSpeed) << "the right track's ground speed";
}

// Driven into the side of a van (a fixed box across its way, 0.8 m high, below the cannon), the hull neither
// climbs it nor pushes into it: contacts on the track boxes' front faces get track normals that point
// forward and down, and must not lift the hull.
TEST(TankDriving, DrivenIntoAVanItNeitherClimbsNorEntersIt)
{
    TankOnSoil tank("sand");
    ASSERT_TRUE(tank.ready());
    const gmtl::Vec3d start = positionOf(*tank.body);
    // The van's side faces the tank 3 m ahead of the track boxes' front (at 2.5 m).
    const double face = start[1] + 5.5;
    addBoxAgent(*tank.scene, tank.scene->getRoot(), "van", gmtl::Vec3f(3.0f, 1.0f, 0.4f), 0.0f,
                gmtl::Vec3d(0.0, face + 1.0, 0.4));
    tank.drive(-1.0f, -1.0f);
    double highest = start[2], furthest = start[1];
    for (int frame = 0; frame < 300; ++frame)
    {
        tank.scene->runFrame();
        highest = std::max(highest, positionOf(*tank.body)[2]);
        furthest = std::max(furthest, positionOf(*tank.body)[1]);
    }
    EXPECT_GT(furthest + 2.5, face - 0.15) << "it reached the van (the boxes keep a margin)";
    EXPECT_LT(highest - start[2], 0.05) << "climbed";
    EXPECT_LT(furthest + 2.5, face + 0.05) << "entered";
}

} // namespace
} // namespace quorvis::components::test
