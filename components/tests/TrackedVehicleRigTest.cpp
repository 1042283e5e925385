// The tracked vehicle controller on a recording body: track normals, the left/right split, speed limits,
// the conditions of a rut and the clatter rate.
#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/ComponentFields.h"
#include "agent/RigidBodyComponent.h"
#include "components/AdvancedAnimationManager.h"
#include "components/TrackedVehicleController.h"
#include "components/testing/TestInputs.h"
#include "dynamics/testing/FakeCollisionData.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"
#include "platform/dt/SoilTractionQuery.h"
#include "platform/gmtl/Generate.h"
#include "utils/Stopwatch.h"

#include <gtest/gtest.h>

#include <osgAnimation/Animation>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace quorvis::components::test
{
namespace
{

using dynamics::testing::FakeCollisionData;
using dynamics::testing::FakeContactPoint;
using dynamics::testing::FakeDynamicsBody;

// The physics-scene plug-in's bury component as the controller sees it: two fields, by name.
class TestBury : public agent::Component
{
public:
    const char* getClassName() override { return "BuryComponent"; }
    QUORVIS_COMPONENT_FIELDS(TestBury);
    float buriedAtDistanceThreshold = 0.5f;
    bool partiallySubmerged = false;
};

QUORVIS_DEFINE_COMPONENT_FIELDS(TestBury, agent::Component)

void TestBury::initAccessors(TestBury*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "buriedAtDistanceThreshold", &TestBury::buriedAtDistanceThreshold);
    agent::addField(*_accessors, "partiallySubmerged", &TestBury::partiallySubmerged);
}

// Soils of the rut cases, each top layer of its own texture: dry sand, wet loam, and a firm clay whose
// cohesion is the 300 kPa at which no rut is pressed.
const char* const rutSoils = R"(<soilProfiles>
  <profile name="default" unitWeight="16" cohesion="1.04" frictionAngle="28" toolFrictionAngle="18.7"
           adhesion="0.52" swell="0.12" reposeAngle="32" n="1.1" kc="0.99" kphi="1528.43" shearModulus="0.025">
    <layer clay="0.03" silt="0.07" sand="0.90" saturation="0.05" length="2"/>
  </profile>
  <profile name="wet" unitWeight="19" cohesion="1.72" frictionAngle="29" toolFrictionAngle="19.3"
           adhesion="0.86" swell="0.25" reposeAngle="35" n="0.7" kc="5.27" kphi="1515.04" shearModulus="0.01">
    <layer clay="0.30" silt="0.40" sand="0.30" saturation="0.90" length="2"/>
  </profile>
  <profile name="hard" unitWeight="20" cohesion="300" frictionAngle="13" toolFrictionAngle="8.7"
           adhesion="2" swell="0.3" reposeAngle="38" n="0.5" kc="13.19" kphi="692.15" shearModulus="0.006">
    <layer clay="0.70" silt="0.20" sand="0.10" saturation="0.10" length="2"/>
  </profile>
</soilProfiles>
)";

constexpr float hullMass = 8000.0f, turretMass = 2000.0f;
constexpr double bottom = 0.7; // the hull origin above the track bottom

// A tank-sized controller on the "hull" of a vehicle agent (with a "turret" body beside it), the hull a
// recording body standing with its track bottoms at z = 0, on flat data-model soil.
class TrackedRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dt::SoilProfile::load("assets/data/soil/soilProfiles.xml"));
        soil.setAttributesEnabled(true);
        soil.setCurrentSoilProfile("sand");
        dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);
        hullAgent = vehicle.addChild("hull");
        body = new FakeDynamicsBody(nullptr, hullMass, place(0.0, 0.0));
        auto* rigid = new agent::RigidBodyComponent;
        rigid->setBody(body);
        hullAgent->addComponent(rigid);
        auto* turretRigid = new agent::RigidBodyComponent;
        turretRigid->setBody(new FakeDynamicsBody(nullptr, turretMass));
        vehicle.addChild("turret")->addComponent(turretRigid);
    }
    void TearDown() override
    {
        testing::releaseAll();
        dt::DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }

    static gmtl::Matrix44d place(double y, double z)
    {
        return gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(0.0, y, bottom + z));
    }
    void makeController(unsigned sounds = 0, float soundRate = 1.0f)
    {
        controller = new TrackedVehicleController;
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
                 {"buttonThatWillEnableIt", "throttle_toggle"},
                 {"trackLength", "4"},
                 {"trackHeight", "0.8"},
                 {"trackWidth", "0.5"},
                 {"numTrackLinks", "40"},
                 {"xOffset", "1"},
                 {"forceXOffset", "1"},
                 {"tractionZOffset", "-0.7"},
                 {"maxLinearSpeed", "5"},
                 {"maxAngularSpeed", "1"},
                 {"leftTrackModelFile", "assets/visualizers/models/physics/Tank/track.osgt"},
                 {"numTractionQueriesPerTrack", "2"},
                 {"numTrackSounds", std::to_string(sounds)},
                 {"trackSoundRate", std::to_string(soundRate)}})
            controller->setAsString(name, value);
        hullAgent->addComponent(controller);
        controller->initialize();
        ASSERT_TRUE(controller->isInitialized());
    }
    // Hands the controller contacts at body-frame points (the body stands at the origin, unturned), the
    // hull first in the record when `hullFirst`.
    FakeCollisionData touch(const std::vector<gmtl::Vec3d>& points, bool hullFirst = true,
                            agent::AgentNode* other = nullptr)
    {
        std::vector<FakeContactPoint> contacts;
        gmtl::Matrix44d at;
        body->getTransform(at);
        for (const gmtl::Vec3d& p : points)
            contacts.emplace_back(gmtl::Vec3f(0.0f, 0.0f, 1.0f), -0.01f,
                                  gmtl::Vec3d(p[0] + at(0, 3), p[1] + at(1, 3), p[2] + at(2, 3)));
        FakeCollisionData data(std::move(contacts));
        agent::CollisionData record;
        record.valid = true;
        other = other ? other : &ground;
        record.agentA = hullFirst ? hullAgent : other;
        record.agentB = hullFirst ? other : hullAgent;
        record.collisionData = &data;
        controller->onCollision(record);
        return data;
    }
    // A frame standing on both tracks: drive step, contacts under both tracks' middles, the after-physics
    // step.
    void frame()
    {
        controller->prePhysicsUpdate();
        touch({gmtl::Vec3d(-1.0, 0.0, -bottom), gmtl::Vec3d(1.0, 0.0, -bottom)});
        controller->postPhysicsUpdate();
    }
    std::pair<std::size_t, std::size_t> clatterOver3s();
    double height(double x, double y) const
    {
        return controller->getDataProvider().getHeightOfTerrainAtLocation(gmtl::Vec3d(x, y, 0.0));
    }
    double compaction(double x, double y) const
    {
        return controller->getDataProvider().getSoilCompactionAtLocation(gmtl::Vec3d(x, y, 0.0));
    }

    dt::HeightMapManager heights{nullptr};
    dt::SoilAttributeMapManager soil{nullptr};
    agent::AgentNode vehicle{"VehicleAgent"};
    agent::AgentNode ground{"terrain"};
    agent::AgentNode* hullAgent = nullptr;
    FakeDynamicsBody* body = nullptr;
    TrackedVehicleController* controller = nullptr;
};

TEST_F(TrackedRig, MassesCountEveryBodyBelowTheVehicle)
{
    makeController();
    EXPECT_FLOAT_EQ(controller->getTotalMass(), hullMass + turretMass);
    EXPECT_FLOAT_EQ(controller->getMassFraction(), hullMass / (hullMass + turretMass));
}

// The stadium of the profile: its straight run from y = -2 to 2 at z = 0.4 (half the track height above
// the origin). Contacts below the run point straight down, beyond its ends away from the nearest end;
// the world normal is negated when the hull is the record's first agent. Only the ground's contacts are
// shaped so (the hull driven into a van's side would ride up on such normals).
TEST_F(TrackedRig, EveryContactGetsTheOutwardNormalOfTheTrackProfile)
{
    makeController();
    struct Case
    {
        const char* what;
        gmtl::Vec3d point;
        gmtl::Vec3f normal; // in the body frame, before the sign of the record
    };
    const double s = std::sqrt(0.5);
    const Case cases[] = {
        {"under the run, left", {-1.0, 1.0, -0.7}, {0, 0, -1}},
        {"under the run, right", {1.0, -1.5, -0.7}, {0, 0, -1}},
        {"past the front end, 45 degrees down", {1.0, 3.0, -0.6}, {0, float(s), -float(s)}},
        {"past the rear end, level", {-1.0, -3.0, 0.4}, {0, -1, 0}},
        {"front face of a box below the run", {1.0, 2.1, -0.3}, {0, 0.1414f, -0.99f}},
        {"above the run", {-1.0, 0.0, 1.0}, {0, 0, 1}},
    };
    for (bool hullFirst : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << c.what << (hullFirst ? ", hull first" : ", hull second"));
            FakeCollisionData data = touch({c.point}, hullFirst);
            const gmtl::Vec3f n = data.contacts[0].normal;
            const float sign = hullFirst ? -1.0f : 1.0f;
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(n[k], sign * c.normal[k], 1e-3) << k;
        }

    // On the centre line itself the direction is undefined: the contact keeps its own normal.
    FakeCollisionData data = touch({gmtl::Vec3d(-1.0, 0.5, 0.4)});
    EXPECT_EQ(data.contacts[0].normal, gmtl::Vec3f(0.0f, 0.0f, 1.0f));

    // The terrain's body (type 2) gets the track's shape, another vehicle's body keeps its own normal.
    agent::AgentNode other("other");
    auto* otherBody = new FakeDynamicsBody;
    auto* otherRigid = new agent::RigidBodyComponent;
    otherRigid->setBody(otherBody);
    other.addComponent(otherRigid);
    for (int type : {2, 1})
    {
        otherBody->bodyType = dynamics::BODY_TYPE(type);
        const gmtl::Vec3f n = touch({gmtl::Vec3d(1.0, 3.0, -0.6)}, false, &other).contacts[0].normal;
        if (type == 2)
            EXPECT_NEAR(n[1], float(s), 1e-3);
        else
            EXPECT_EQ(n, gmtl::Vec3f(0.0f, 0.0f, 1.0f));
    }
}

// A contact at x = 0 counts for the left track: only left throttle then drives, at x = -forceXOffset; a
// contact just right of it drives only with right throttle.
TEST_F(TrackedRig, ContactsSplitAtTheCentreLineWhichCountsLeft)
{
    makeController();
    struct Case
    {
        double x;
        float left, right;
        float armX; // where the force acts, 0 for none
    };
    const Case cases[] = {{0.0, -1.0f, 0.0f, -1.0f},
                          {0.0, 0.0f, -1.0f, 0.0f},
                          {0.001, 0.0f, -1.0f, 1.0f},
                          {0.001, -1.0f, 0.0f, 0.0f}};
    testing::holdButton("throttle_toggle", true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " throttles " << c.left << ", " << c.right);
        controller->prePhysicsUpdate(); // empties the contact lists
        touch({gmtl::Vec3d(c.x, 0.0, -bottom)});
        testing::setAxis("left_throttle", c.left);
        testing::setAxis("right_throttle", c.right);
        body->force = body->torqueArm = gmtl::Vec3f();
        controller->prePhysicsUpdate();
        if (c.armX == 0.0f)
            EXPECT_EQ(body->force, gmtl::Vec3f());
        else
        {
            EXPECT_GT(body->force[1], 0.0f) << "forward";
            EXPECT_FLOAT_EQ(body->torqueArm[0], c.armX);
        }
    }
}

// Above a limit a speed v becomes max^2 / |v| (the squared limit), below it is left alone.
TEST_F(TrackedRig, SpeedsAboveTheLimitsAreCutByTheSquaredRatio)
{
    makeController();
    struct Case
    {
        gmtl::Vec3f velocity, angular, expectedVelocity, expectedAngular;
    };
    const Case cases[] = {
        {{0, 4, 0}, {0, 0, 0.5f}, {0, 4, 0}, {0, 0, 0.5f}},
        {{0, 10, 0}, {0, 0, 2}, {0, 2.5f, 0}, {0, 0, 0.5f}},
        {{6, 8, 0}, {0, 0, -4}, {1.5f, 2, 0}, {0, 0, -0.25f}},
    };
    for (const Case& c : cases)
    {
        body->velocity = c.velocity;
        body->angularVelocity = c.angular;
        controller->prePhysicsTick();
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_NEAR(body->velocity[k], c.expectedVelocity[k], 1e-5) << c.velocity[1];
            EXPECT_NEAR(body->angularVelocity[k], c.expectedAngular[k], 1e-5) << c.angular[2];
        }
    }
}

// Where a rut is pressed and what it tells the bury component: dry soil presses a compacted rut and sets
// the threshold to -0.1 unless the vehicle is partly submerged; wet top soil (saturation above 0.3) sets
// it to -0.001 and presses without compaction; water on top (saturated, so wet too) or a cohesion of
// 300 kPa presses nothing.
TEST_F(TrackedRig, RutsFollowTheTopSoilAndTellTheBuryComponent)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "quorvis_rut_soils.xml";
    std::ofstream(file) << rutSoils;
    ASSERT_TRUE(dt::SoilProfile::load(file.string()));
    TestBury::initAccessors(nullptr);
    struct Case
    {
        const char* profile;
        bool water, submerged;
        bool pressed, compacted;
        float threshold;
    };
    const Case cases[] = {
        {"default", false, false, true, true, -0.1f},    {"default", false, true, true, true, 0.5f},
        {"wet", false, false, true, false, -0.001f},     {"wet", false, true, true, false, -0.001f},
        {"default", true, false, false, false, -0.001f}, {"hard", false, false, false, false, -0.1f},
    };
    auto* bury = new TestBury;
    bury->setName("BuryComponent");
    hullAgent->addComponent(bury);
    makeController();
    double y = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.profile << (c.water ? " under water" : "") << (c.submerged ? " submerged" : ""));
        // Fresh ground under the tracks: 20 m on for each case.
        y += 20.0;
        body->transform = place(y, 0.0);
        soil.setCurrentSoilProfile(c.profile);
        const double spacing = heights.getPostSpacing()[0];
        if (c.water)
            for (int64_t i = -int64_t(2.0 / spacing); i <= int64_t(2.0 / spacing); ++i)
                for (int64_t j = int64_t((y - 4.0) / spacing); j <= int64_t((y + 4.0) / spacing); ++j)
                {
                    const dt::DynamicTerrainPagePost at = soil.toPagePost(i, j);
                    dt::SoilAttributePost& post =
                        soil.getOrCreateSoilAttributeMap(at.index)->getPost(at.column, at.row);
                    dt::SoilAttributePost flooded;
                    flooded.addSegmentToBottom(dt::SoilAttributeSegment::water(0.2f));
                    for (const dt::SoilAttributeSegment& layer : post.getSegments())
                        flooded.addSegmentToBottom(layer);
                    post = flooded;
                }
        bury->buriedAtDistanceThreshold = 0.5f;
        bury->partiallySubmerged = c.submerged;
        frame();
        EXPECT_FLOAT_EQ(bury->buriedAtDistanceThreshold, c.threshold);
        for (double x : {-1.0, 1.0})
        {
            EXPECT_EQ(height(x, y + 1.0) < -0.005, c.pressed) << x << ": " << height(x, y + 1.0);
            EXPECT_EQ(compaction(x, y + 1.0) >= 1.0, c.compacted) << x << ": " << compaction(x, y + 1.0);
        }
    }
    std::filesystem::remove(file);
}

// A hull left standing falls asleep, and a sleeping body reports no contacts: live throttles wake it, so
// that the next step brings the contacts the drive pushes at; released throttles let it sleep.
TEST_F(TrackedRig, LiveThrottlesWakeASleepingHull)
{
    makeController();
    testing::holdButton("throttle_toggle", true);
    for (const auto& [axis, wakes] : {std::pair{0.0f, false}, {-1.0f, true}})
    {
        body->active = false;
        testing::setAxis("left_throttle", axis);
        testing::setAxis("right_throttle", axis);
        controller->prePhysicsUpdate();
        EXPECT_EQ(body->isActive(), wakes) << axis;
    }
}

// Link directions and periods by throttle, over two frames on both tracks' contacts, unmirrored: a
// negative axis drives forward and plays the links reversed; a coasting vehicle plays them the way it
// moves; a still one with no throttle holds them (period FLT_MAX).
TEST_F(TrackedRig, LinksRunTheWayTheThrottlesOrTheCoastingSay)
{
    makeController();
    struct Case
    {
        float left, right;
        double step; // forward movement a frame
        bool leftReversed, rightReversed, held;
    };
    const Case cases[] = {
        {-1.0f, -1.0f, 0.02, true, true, false}, {1.0f, 1.0f, -0.02, false, false, false},
        {-1.0f, 0.0f, 0.01, true, true, false},  {0.0f, 1.0f, -0.01, false, false, false},
        {0.0f, 0.0f, 0.02, true, true, false},   {0.0f, 0.0f, -0.02, false, false, false},
        {0.0f, 0.0f, 0.0, false, false, true},
    };
    testing::holdButton("throttle_toggle", true);
    double y = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.left << ", " << c.right << " moving " << c.step);
        testing::setAxis("left_throttle", c.left);
        testing::setAxis("right_throttle", c.right);
        for (int i = 0; i < 2; ++i)
        {
            y += c.step;
            body->transform = place(y, 0.0);
            frame();
            utility::Stopwatch::sleep(0.01);
        }
        const auto& left = *controller->getLeftAnimation();
        const auto& right = *controller->getRightAnimation();
        const double leftPeriod = left.getAnimationList().front()->getDuration();
        const double rightPeriod = right.getAnimationList().front()->getDuration();
        if (c.held)
        {
            EXPECT_EQ(leftPeriod, double(FLT_MAX));
            EXPECT_EQ(rightPeriod, double(FLT_MAX));
            continue;
        }
        EXPECT_EQ(left.reversed, c.leftReversed);
        EXPECT_EQ(right.reversed, c.rightReversed);
        EXPECT_LT(leftPeriod, 1.0);
        EXPECT_LT(rightPeriod, 1.0);
    }
}

// Gripping on the ground at 1 m/s with links of 0.2628 m (4 m run, 0.8 m wheels, 40 links), a track's
// links pass at 3.8 a second; "trackSoundRate" 0.5 plays one clatter every two passages, on each track
// about 1.9 a second. The vehicle moves on in frames paced over 3 s; answers the clatters started and the
// most that played at once.
std::pair<std::size_t, std::size_t> TrackedRig::clatterOver3s()
{
    testing::holdButton("throttle_toggle", true);
    testing::setAxis("left_throttle", -1.0f);
    testing::setAxis("right_throttle", -1.0f);
    const double speed = 1.0, frameSeconds = 1.0 / 60.0;
    utility::Stopwatch clock;
    clock.start();
    std::size_t started = 0, most = 0;
    for (int i = 0; i < 180; ++i)
    {
        body->transform = place(speed * frameSeconds * (i + 1), 0.0);
        const std::size_t before = controller->getNumPlayingSounds();
        frame();
        const std::size_t playing = controller->getNumPlayingSounds();
        started += playing > before ? playing - before : 0;
        most = std::max(most, playing);
        while (clock.getSeconds() < (i + 1) * frameSeconds)
            utility::Stopwatch::sleep(0.001);
    }
    return {started, most};
}

// With sounds enough, both tracks together start 2 x 3 s x 1.9 = 11.4 clatters (a frame's time either
// way on each track).
TEST_F(TrackedRig, ClatterFollowsTheLinkRate)
{
    makeController(40, 0.5f);
    ASSERT_EQ(controller->getNumIdleSounds(), 40u) << "the clatter files load";
    const auto [started, most] = clatterOver3s();
    EXPECT_NEAR(double(started), 2.0 * 3.0 * 1.0 / controller->getLinkLength() * 0.5, 2.0);
    EXPECT_LE(most, 2u) << "each clip (0.25 s) ends before its track's next clatter";
}

// One sound for both tracks, due on both in the same frame: one track takes it, the other's clatter is
// skipped and its count starts again. Had the count kept running, that track would take the sound as soon
// as it came back (0.25 s later) and the 11 clatters would all still play.
TEST_F(TrackedRig, ClatterWithNoSoundIdleIsSkippedAndStartsCountingAgain)
{
    makeController(1, 0.5f);
    ASSERT_EQ(controller->getNumIdleSounds(), 1u);
    const auto [started, most] = clatterOver3s();
    EXPECT_NEAR(double(started), 3.0 * 1.0 / controller->getLinkLength() * 0.5, 1.5);
    EXPECT_EQ(most, 1u);
}

// No rate, or no sounds: nothing ever plays.
TEST_F(TrackedRig, NoClatterWithoutARateOrSounds)
{
    for (const auto& [sounds, rate] : {std::pair<unsigned, float>{4, 0.0f}, {0, 0.5f}})
    {
        SCOPED_TRACE(::testing::Message() << sounds << " sounds at " << rate);
        makeController(sounds, rate);
        EXPECT_EQ(clatterOver3s().first, 0u);
        hullAgent->removeComponent(controller);
        delete controller;
    }
}

} // namespace
} // namespace quorvis::components::test
