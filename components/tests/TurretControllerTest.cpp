// The turret controller on recording bodies and joints: turret and cannon drives, firing with its sound and
// recoil, the muzzle flashes of a loaded model, and the parts it must do without.
#include "components/TurretController.h"

#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "components/testing/TestInputs.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsJoints.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/OsgConvert.h"
#include "platform/pelm/PELMModelLoader.h"
#include "platform/timer/Timer.h"
#include "sound/SoundComponent.h"

#include <gtest/gtest.h>

#include <osg/Group>
#include <osg/Sequence>
#include <osgDB/WriteFile>

#include <filesystem>
#include <unistd.h>

namespace quorvis::components::test
{
namespace
{

using dynamics::testing::FakeD6Joint;
using dynamics::testing::FakeDynamicsBody;
using dynamics::testing::FakeRevoluteJoint;
using testing::holdButton;
using testing::setAxis;

// Plays nothing; counts the calls to play and answers the playing state the test sets.
class RecordingSound : public sound::Sound
{
public:
    RecordingSound() : sound::Sound("no-such-cannon.wav", false) {}
    // Does not set playing, so a test has to switch that by hand to imitate a sound that is still
    // running or has ended.
    void play() override { ++plays; }
    bool isPlaying() const override { return playing; }
    int plays = 0;
    bool playing = false;

protected:
    // Protected because the sound is held by osg::ref_ptr: it must be created with new and goes
    // when its last reference does.
    ~RecordingSound() override = default;
};

// The joint type is a parameter so that a test can put a joint of the wrong kind under a name the
// controller looks for. Joint and name are set before the component joins the agent, which
// therefore never holds a half-made one.
template <class Joint> Joint* addJoint(agent::AgentNode& agent, const std::string& name)
{
    auto* joint = new Joint;
    auto* component = new agent::JointComponent;
    component->setJoint(joint);
    component->setName(name);
    agent.addComponent(component);
    return joint;
}

FakeDynamicsBody* addBody(agent::AgentNode& agent)
{
    auto* body = new FakeDynamicsBody;
    auto* rigidBody = new agent::RigidBodyComponent;
    rigidBody->setBody(body);
    agent.addComponent(rigidBody);
    return body;
}

// The agents of a tank: "VehicleAgent" with both hinges, its children "turret" (body, controller, fire
// sound) and "cannon" (body).
struct TurretRig
{
    // The controller comes last, when the hinges, the cannon, the body and the sound are in place,
    // so it finds them whenever it looks.
    TurretRig()
    {
        turretHinge = addJoint<FakeRevoluteJoint>(vehicle, "turretConstraint");
        cannonHinge = addJoint<FakeRevoluteJoint>(vehicle, "cannonConstraint");
        turret = vehicle.addChild("turret");
        cannon = vehicle.addChild("cannon");
        turretBody = addBody(*turret);
        cannonBody = addBody(*cannon);
        fireSound = new RecordingSound;
        auto* soundComponent = new sound::SoundComponent(osg::ref_ptr<sound::Sound>(fireSound), false);
        soundComponent->setName("TurretFireSound");
        turret->addComponent(soundComponent);
        controller = new TurretController;
        turret->addComponent(controller);
        timer::Timer::instance()->reset();
        // Each tick is worth exactly 1/60 s whatever the machine's speed, which is what lets a
        // test count the frames of the recoil.
        timer::Timer::instance()->setFixedStep(1.0 / 60.0);
    }
    // The simulated inputs are not part of the rig and would stay held for the next test; the
    // destructor releases them even when an ASSERT leaves the test early.
    ~TurretRig() { testing::releaseAll(); }

    // One frame: the timer ticks, the controller steps; answers the recoil force of that frame.
    gmtl::Vec3f frame()
    {
        timer::Timer::instance()->tick();
        // Cleared before the step, so that a frame without recoil answers zero and not the force
        // of an earlier frame.
        turretBody->force = gmtl::Vec3f();
        controller->prePhysicsUpdate();
        return turretBody->force;
    }

    // Held by value, so the whole tree, controller included, goes with the rig; the flash test
    // relies on that. The pointers below only look into this tree and must not be used after it.
    agent::AgentNode vehicle{"VehicleAgent"};
    agent::AgentNode* turret;
    agent::AgentNode* cannon;
    FakeDynamicsBody* turretBody;
    FakeDynamicsBody* cannonBody;
    FakeRevoluteJoint* turretHinge;
    FakeRevoluteJoint* cannonHinge;
    RecordingSound* fireSound;
    TurretController* controller;
};

TEST(TurretController, FireRestartsItsSoundOnlyOnceStoppedAndRecoilOutlastsTheButton)
{
    TurretRig rig;
    // The turret faces world -X: the recoil pushes it towards +X.
    rig.turretBody->transform = gmtl::makeRot<gmtl::Matrix44d>(
        gmtl::AxisAngled(3.14159265358979323846 / 2.0, gmtl::Vec3d(0.0, 0.0, 1.0)));
    holdButton("fire", true);
    const gmtl::Vec3f recoil = rig.frame();
    EXPECT_EQ(rig.fireSound->plays, 1);
    // With the turret unturned the same shot pushes along -Y, as the test of the missing parts
    // shows. A quarter turn about Z carries +Y to -X, so a recoil that ignored the body's rotation
    // would fail here.
    EXPECT_NEAR(recoil[0], 40000.0f, 0.5f) << "fireForce x impulse against the turret's forward";
    EXPECT_NEAR(recoil[1], 0.0f, 0.5f);

    rig.fireSound->playing = true;
    rig.frame();
    rig.frame();
    EXPECT_EQ(rig.fireSound->plays, 1) << "not restarted while playing";
    rig.fireSound->playing = false;
    rig.frame();
    EXPECT_EQ(rig.fireSound->plays, 2) << "restarted once stopped";

    holdButton("fire", false);
    int recoilFrames = 0;
    // Twenty frames are a third of a second, well past the 0.1 s of recoil, so its end falls
    // inside the loop. 0.1 s is six frames of 1/60 s, and the sixth lies right on the limit.
    for (int i = 0; i < 20; ++i)
        if (gmtl::length(rig.frame()) > 0.0f)
            ++recoilFrames;
    // 0.1 s after the last held frame, within a frame's rounding of the timer's time.
    EXPECT_GE(recoilFrames, 5);
    EXPECT_LE(recoilFrames, 6);
    EXPECT_FALSE(rig.controller->isFiring());
    // The sound was stopped during the whole loop, so an unchanged count shows that recoil after
    // the release does not start it again.
    EXPECT_EQ(rig.fireSound->plays, 2);
}

TEST(TurretController, AxisDrivesTheTurretAndButtonsTheCannon)
{
    TurretRig rig;
    setAxis("turret_rotate", 0.5f);
    rig.frame();
    // The factor is 35: half an axis gives 17.5.
    EXPECT_FLOAT_EQ(rig.turretHinge->floats["TargetAngularVelocity"], 17.5f) << "axis x turretTargetAngular";
    EXPECT_FLOAT_EQ(rig.turretBody->linearDamping, 0.0f);
    EXPECT_FLOAT_EQ(rig.turretBody->angularDamping, 0.5f);
    // Waking the bodies has to be the last call, after the motor has its new target.
    EXPECT_EQ(rig.turretHinge->calls.back(), "activateBodies");
    setAxis("turret_rotate", 0.0f);
    rig.frame();
    // The recorded value was 17.5 after the frame before, so 0 means that the motor was given a
    // new target and not merely left alone.
    EXPECT_FLOAT_EQ(rig.turretHinge->floats["TargetAngularVelocity"], 0.0f);
    EXPECT_FLOAT_EQ(rig.turretBody->angularDamping, 0.98f) << "damped at rest";
    EXPECT_TRUE(rig.cannonHinge->calls.empty()) << "no cannon button: motor and damping left alone";

    struct Case
    {
        bool up, down;
        float speed;
    };
    // With both buttons held, down wins: the target is 0.5, not the sum 0.
    for (const Case& c : {Case{true, false, -0.5f}, Case{false, true, 0.5f}, Case{true, true, 0.5f}})
    {
        SCOPED_TRACE(::testing::Message() << "up " << c.up << " down " << c.down);
        holdButton("cannonUp", c.up);
        holdButton("cannonDown", c.down);
        // A value the controller does not use, so that the 0 checked below must have been written
        // in this very frame and not left by the case before.
        rig.cannonBody->angularDamping = 0.7f;
        rig.frame();
        EXPECT_FLOAT_EQ(rig.cannonHinge->floats["TargetAngularVelocity"], c.speed);
        EXPECT_FLOAT_EQ(rig.cannonBody->angularDamping, 0.0f);
        EXPECT_EQ(rig.cannonHinge->calls.back(), "activateBodies");
    }
    // Asked with count because reading through the brackets would insert a 0 and hide that the
    // name was never set.
    EXPECT_EQ(rig.turretHinge->floats.count("MaxAngularMotorForce"), 0u)
        << "the motor strength is the joint's";
    EXPECT_EQ(rig.cannonHinge->floats.count("MaxAngularMotorForce"), 0u);
}

// A joint component of another kind, no cannon, no body or no parent: each skips its own part only.
TEST(TurretController, MissingOrWrongPartsSkipOnlyTheirStep)
{
    agent::AgentNode vehicle("VehicleAgent");
    FakeD6Joint* wrong = addJoint<FakeD6Joint>(vehicle, "turretConstraint");
    agent::AgentNode* turret = vehicle.addChild("turret");
    FakeDynamicsBody* body = addBody(*turret);
    auto* controller = new TurretController;
    turret->addComponent(controller);
    setAxis("turret_rotate", 1.0f);
    holdButton("cannonUp", true);
    holdButton("fire", true);
    controller->prePhysicsUpdate();
    // The axis is at full deflection, so an empty call list means that the joint was passed over
    // for its kind, not for lack of input.
    EXPECT_TRUE(wrong->calls.empty());
    EXPECT_TRUE(controller->isFiring()) << "firing needs neither joint nor sound";
    EXPECT_NEAR(body->force[1], -40000.0f, 0.5f);

    agent::AgentNode alone("turret");
    auto* orphan = new TurretController;
    alone.addComponent(orphan);
    // The fire button is still held from above, so not firing comes from the missing parts alone.
    orphan->prePhysicsUpdate();
    EXPECT_FALSE(orphan->isFiring()) << "no parent, no body: nothing happens";
    // There is no TurretRig here to release the inputs.
    testing::releaseAll();
}

// A scratch folder with a model of two flash parts, each an osg::Sequence under the loader's name.
class FlashModel
{
public:
    // The process id keeps test programs that run at the same time out of each other's folder.
    FlashModel()
        : folder(std::filesystem::temp_directory_path() / ("quorvis-turret-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(folder);
        osg::ref_ptr<osg::Group> model = new osg::Group;
        for (const char* name : TurretController::flashNames)
        {
            osg::ref_ptr<osg::Sequence> flash = new osg::Sequence;
            flash->setName(name);
            flash->addChild(new osg::Group, 0.05);
            flash->addChild(new osg::Group, 0.05);
            // Saved as stopped, so a part found in START after loading was started by the
            // controller.
            flash->setMode(osg::Sequence::STOP);
            model->addChild(flash.get());
        }
        path = (folder / "flash.osgt").string();
        EXPECT_TRUE(osgDB::writeNodeFile(*model, path));
    }
    ~FlashModel() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::string path;
};

// Expects the parts directly below the flash transform, without the model's own group in between.
// A child of another type gives null.
osg::Sequence* flashPart(TurretController& controller, unsigned index)
{
    return dynamic_cast<osg::Sequence*>(controller.getFlashTransform()->getChild(index));
}

TEST(TurretController, MuzzleFlashesPlayAtTheTurretWithTheCannonsRotationWhenShown)
{
    FlashModel file;
    osg::ref_ptr<osg::Group> sceneRoot = new osg::Group;
    // The scene root is shared by all agents, so the earlier one is kept alive here and put back
    // at the end.
    const osg::ref_ptr<osg::Group> previousRoot = agent::AgentFactory::getSceneData();
    agent::AgentFactory::setSceneData(sceneRoot);
    {
        // The inner block ends the rig's life before the scene root is checked for leftovers and
        // swapped back; the model file outlives it.
        TurretRig rig;
        // The file name must be set before initialize, which loads the model.
        rig.controller->setValue("pelmOpenflightFile", file.path.c_str());
        rig.controller->initialize();
        osg::PositionAttitudeTransform* flashes = rig.controller->getFlashTransform();
        ASSERT_NE(flashes, nullptr);
        ASSERT_EQ(sceneRoot->getNumChildren(), 1u);
        EXPECT_EQ(sceneRoot->getChild(0), flashes);
        ASSERT_EQ(flashes->getNumChildren(), 2u);

        rig.turret->setPosition(gmtl::Vec3d(5.0, 6.0, 7.0));
        // Only the cannon is rotated and only the turret is moved, so a flash that took both from
        // the same agent would fail one of the checks below.
        const gmtl::Quatd raised =
            gmtl::makeRot<gmtl::Quatd>(gmtl::AxisAngled(0.3, gmtl::Vec3d(1.0, 0.0, 0.0)));
        rig.cannon->setRotation(raised);

        // Not shown comes first: the parts are still stopped from the file, so STOP proves that
        // firing left them alone. After the shown pass they would already be in START.
        for (bool shown : {false, true})
        {
            SCOPED_TRACE(shown ? "shown" : "not shown");
            pelm::PELMInfo::pelmMuzzleFlashEnabled = shown;
            holdButton("fire", true);
            rig.frame();
            holdButton("fire", false);
            for (unsigned i = 0; i < 2; ++i)
                EXPECT_EQ(flashPart(*rig.controller, i)->getMode(),
                          shown ? osg::Sequence::START : osg::Sequence::STOP);
        }
        pelm::PELMInfo::pelmMuzzleFlashEnabled = true;
        EXPECT_EQ(flashes->getPosition(), osg::Vec3d(5.0, 6.0, 7.0));
        const osg::Quat attitude = flashes->getAttitude(), expected = gmtl::toOsg(raised);
        // Compares component by component, so the signs must agree too, although a negated
        // quaternion stands for the same rotation.
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_NEAR(attitude[i], expected[i], 1e-9) << i;
    }
    EXPECT_EQ(sceneRoot->getNumChildren(), 0u) << "the flash transform leaves the scene with its controller";
    agent::AgentFactory::setSceneData(previousRoot);
}

// Without a model file there are no flashes; firing still sounds and recoils.
TEST(TurretController, WithoutAModelFiringStillWorks)
{
    TurretRig rig;
    rig.controller->initialize();
    // The transform exists even without a model, merely empty, so callers can ask it for children
    // in either case.
    ASSERT_NE(rig.controller->getFlashTransform(), nullptr);
    EXPECT_EQ(rig.controller->getFlashTransform()->getNumChildren(), 0u);
    holdButton("fire", true);
    EXPECT_GT(gmtl::length(rig.frame()), 0.0f);
    EXPECT_EQ(rig.fireSound->plays, 1);
}

} // namespace
} // namespace quorvis::components::test
