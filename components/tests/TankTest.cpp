// The demo tank built from its files, its turret worked by the turret controller of its agent file alone.
#include "agent/AgentFactory.h"
#include "components/TurretController.h"
#include "components/testing/TestInputs.h"
#include "components/tests/VehicleTestSupport.h"
#include "sound/SoundComponent.h"
#include "sound/SoundManager.h"

#include <osg/Group>

#include <cstdlib>
#include <filesystem>

namespace quorvis::components::test
{
namespace
{

// The agent files name their sounds relative to the application root, which the host runs in.
class ApplicationRoot : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const char* root = std::getenv("QUORVIS_APP_ROOT");
        ASSERT_TRUE(root && std::filesystem::is_directory(root))
            << "the build assembles the application root";
        std::filesystem::current_path(root);
    }
};
::testing::Environment* const applicationRoot = ::testing::AddGlobalTestEnvironment(new ApplicationRoot);

class TankTest : public ::testing::Test
{
protected:
    // On frictionless ground, so that the recoil moves the whole tank.
    TankTest() : scene(0.0f) {}

    void SetUp() override
    {
        agent::AgentFactory::setSceneData(sceneRoot);
        ASSERT_TRUE(scene.getWorld());
        vehicle = scene.buildVehicle(testing::VehicleScene::demoModelsFolder(), "Tank", lifted(0.02));
        ASSERT_NE(vehicle, nullptr);
        turret = vehicle->getChild("turret");
        ASSERT_NE(turret, nullptr);
        controller = dynamic_cast<TurretController*>(turret->getComponent("TurretController"));
        ASSERT_NE(controller, nullptr);
        turretHinge = hinge(*vehicle, "turretConstraint");
        cannonHinge = hinge(*vehicle, "cannonConstraint");
        ASSERT_NE(turretHinge, nullptr);
        ASSERT_NE(cannonHinge, nullptr);
        cannon = bodyOf(vehicle->getChild("cannon"));
        ASSERT_NE(cannon, nullptr);
        scene.run(0.5f);
    }
    void TearDown() override
    {
        testing::releaseAll();
        agent::AgentFactory::setSceneData(nullptr);
    }

    // The horizontal momentum of the tank's bodies.
    gmtl::Vec3d momentum()
    {
        gmtl::Vec3d sum;
        for (dynamics::DynamicsBody* body : vehicle->getDynamicsBodies())
        {
            const gmtl::Vec3f v = body->getVelocity();
            sum += gmtl::Vec3d(v[0], v[1], 0.0) * double(body->getMass());
        }
        return sum;
    }
    // The hinge's turn over `seconds`, its steps added up (the angle wraps at half a turn).
    double turn(dynamics::DynamicsRevoluteJoint* joint, float seconds)
    {
        double turned = 0.0;
        for (int i = 0; i < int(std::lround(seconds / frameSeconds)); ++i)
        {
            const double before = joint->getAngularPosition();
            scene.runFrame();
            turned += std::remainder(joint->getAngularPosition() - before, 2.0 * pi);
        }
        return turned;
    }
    double muzzleRise() { return axisOf(*cannon, 1)[2]; }

    osg::ref_ptr<osg::Group> sceneRoot = new osg::Group;
    testing::VehicleScene scene;
    agent::AgentNode* vehicle = nullptr;
    agent::AgentNode* turret = nullptr;
    TurretController* controller = nullptr;
    dynamics::DynamicsRevoluteJoint* turretHinge = nullptr;
    dynamics::DynamicsRevoluteJoint* cannonHinge = nullptr;
    dynamics::DynamicsBody* cannon = nullptr;
};

TEST_F(TankTest, TheAgentFileGivesTheTurretItsControllerAndSound)
{
    auto* sound = dynamic_cast<sound::SoundComponent*>(turret->getComponent("TurretFireSound"));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->getAsString("filePath"), "assets/visualizers/sounds/cannon.wav");
    EXPECT_NE(sound->getSound(), nullptr);
    ASSERT_NE(controller->getFlashTransform(), nullptr);
    EXPECT_EQ(controller->getFlashTransform()->getParent(0), sceneRoot.get());
    EXPECT_NEAR(turretHinge->getAngularPosition(), 0.0f, 0.01f) << "held by its own motor at rest";
}

// Half deflection asks 0.5 rad/s (turretTargetAngular 1): after 1 s to get there (the file's motor
// reverses the turret in about 0.9 s) the turret turns against the hull at that speed within 10 %, either
// way.
TEST_F(TankTest, TheTurretTurnsAtTheCommandedSpeed)
{
    testing::setAxis("turret_rotate", 0.5f);
    turn(turretHinge, 1.0f);
    EXPECT_NEAR(turn(turretHinge, 1.0f), 0.5, 0.05);
    testing::setAxis("turret_rotate", -0.5f);
    turn(turretHinge, 1.0f);
    EXPECT_NEAR(turn(turretHinge, 1.0f), -0.5, 0.05);
}

// "cannonUp" raises the muzzle, "cannonDown" lowers it, both held lower it; each phase moves the hinge by
// more than 0.05 rad in its sense.
TEST_F(TankTest, CannonButtonsRaiseAndLowerTheMuzzle)
{
    struct Phase
    {
        bool up, down;
        float seconds;
        double sense; // of the muzzle's rise
    };
    for (const Phase& p :
         {Phase{true, false, 0.5f, 1.0}, Phase{false, true, 0.3f, -1.0}, Phase{true, true, 0.3f, -1.0}})
    {
        SCOPED_TRACE(::testing::Message() << "up " << p.up << " down " << p.down);
        testing::holdButton("cannonUp", p.up);
        testing::holdButton("cannonDown", p.down);
        const double rise = muzzleRise();
        const double angle = cannonHinge->getAngularPosition();
        scene.run(p.seconds);
        EXPECT_GT((muzzleRise() - rise) * p.sense, 0.04);
        EXPECT_GT((angle - cannonHinge->getAngularPosition()) * p.sense, 0.05) << "raised at negative angles";
    }
}

// One frame of "fire" pushes the turret back by fireForce x impulse for fireTimeLength: the tank's momentum
// changes by about 4 x 10000 x 0.1 = 4000 N s against the turret's forward, within one frame's 667 N s.
TEST_F(TankTest, OneFrameOfFireKicksTheTankBack)
{
    sound::SoundManager* sounds = sound::SoundManager::instance();
    const float radius = sounds->getListenerRadius();
    sounds->setListenerRadius(100.0f); // the tank is heard from the listener at the origin
    const gmtl::Vec3d forward = axisOf(*bodyOf(turret), 1);
    const gmtl::Vec3d before = momentum();
    testing::holdButton("fire", true);
    scene.runFrame();
    testing::holdButton("fire", false);
    auto* sound = dynamic_cast<sound::SoundComponent*>(turret->getComponent("TurretFireSound"));
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->getSound()->isPlaying()) << "the cannon sounds";
    sounds->setListenerRadius(radius);
    scene.run(0.5f);
    EXPECT_FALSE(controller->isFiring());
    const gmtl::Vec3d change = momentum() - before;
    const double backwards = -(change[0] * forward[0] + change[1] * forward[1]);
    EXPECT_NEAR(backwards, 4000.0, 40000.0 / 60.0);
    EXPECT_NEAR(change[0] * forward[1] - change[1] * forward[0], 0.0, 100.0) << "nothing sideways";
}

} // namespace
} // namespace quorvis::components::test
