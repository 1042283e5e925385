// The piston controller on two bodies joined by a D6 joint free along Y, in the physics back end.
#include "components/PistonController.h"
#include "components/testing/TestInputs.h"
#include "components/tests/VehicleTestSupport.h"
#include "dynamics/DynamicsD6Joint.h"

namespace quorvis::components::test
{
namespace
{

// Under the agent "rig", which holds the joint component "piston": a static block and a 10 kg rod free to
// slide 1 m either way along Y, which carries the controller (push and pull buttons, 20 N each).
class PistonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scene.getWorld());
        dynamics::DynamicsWorld* world = scene.getWorld();
        world->setGravity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
        rig = scene.getRoot().addChild("rig");
        block = addBoxAgent(scene, *rig, "block", gmtl::Vec3f(0.5f, 0.5f, 0.5f), 0.0f,
                            gmtl::Vec3d(0.0, 0.0, 10.0));
        rod = addBoxAgent(scene, *rig, "rod", gmtl::Vec3f(0.2f, 0.5f, 0.2f), 10.0f,
                          gmtl::Vec3d(0.0, 0.0, 10.0));
        joint = dynamic_cast<dynamics::DynamicsD6Joint*>(world->createJoint(
            dynamics::DynamicsJointType::D6, false, block, gmtl::Matrix44f(), rod, gmtl::Matrix44f()));
        ASSERT_NE(joint, nullptr);
        joint->setInterpenetrationAllowed(true);
        joint->setLinearLimit(gmtl::Vec3f(0.0f, -1.0f, 0.0f), gmtl::Vec3f(0.0f, 1.0f, 0.0f));
        joint->setAngularLimit(gmtl::Vec3f(0.0f, 0.0f, 0.0f), gmtl::Vec3f(0.0f, 0.0f, 0.0f));
        world->addJoint(joint);
        auto* component = new agent::JointComponent;
        component->setJoint(joint);
        component->setName("piston");
        rig->addComponent(component);

        controller = new PistonController;
        controller->setValue("pistonMotorName", "piston");
        controller->setValue("pistonPushAxisName", "piston_push");
        controller->setValue("pistonPullAxisName", "piston_pull");
        controller->setValue("pistonPushTargetLinear", 20.0f);
        controller->setValue("pistonPullTargetLinear", 20.0f);
        rig->getChild("rod")->addComponent(controller);
    }
    void TearDown() override { testing::releaseAll(); }

    double y() { return positionOf(*rod)[1]; }

    testing::VehicleScene scene;
    agent::AgentNode* rig = nullptr;
    dynamics::DynamicsBody* block = nullptr;
    dynamics::DynamicsBody* rod = nullptr;
    dynamics::DynamicsD6Joint* joint = nullptr;
    PistonController* controller = nullptr;
};

// A push moves the rod (2 m/s^2 for 0.5 s: about 0.25 m); let go, it is locked where it stood then and
// drifts by less than 2 cm (it measured 2 mm: the substep it moves on before the lock takes hold); a new
// input frees it; both buttons together count as rest.
TEST_F(PistonTest, PushMovesReleaseHoldsPushAgainFrees)
{
    const double start = y();
    testing::holdButton("piston_push", true);
    scene.run(0.5f);
    EXPECT_FALSE(controller->isHolding());
    EXPECT_NEAR(y() - start, 0.25, 0.05);

    testing::holdButton("piston_push", false);
    scene.runFrame();
    EXPECT_TRUE(controller->isHolding());
    const double held = y();
    EXPECT_NEAR(controller->getHoldPosition()[1], held - start, 0.02);
    scene.run(1.0f);
    EXPECT_NEAR(y(), held, 0.02) << "held where it stood";

    // The pull button frees it too; its force, |input| x the pull factor, acts along the rod's +Y as the
    // push's does (without gravity the rod goes on the same way).
    testing::holdButton("piston_pull", true);
    scene.run(0.25f);
    EXPECT_FALSE(controller->isHolding());
    EXPECT_GT(y(), held + 0.03) << "free again";

    testing::holdButton("piston_push", true);
    scene.runFrame();
    EXPECT_TRUE(controller->isHolding()) << "push and pull together: no input";
    const double both = y();
    scene.run(1.0f);
    EXPECT_NEAR(y(), both, 0.02);
}

// No joint component of that name, or one holding a hinge, skips the step: no force, no lock.
TEST_F(PistonTest, AMissingOrWrongJointSkipsTheStep)
{
    auto* hingeComponent = new agent::JointComponent;
    hingeComponent->setJoint(scene.getWorld()->createJoint(dynamics::DynamicsJointType::REVOLUTE, false,
                                                           block, gmtl::Matrix44f(), rod, gmtl::Matrix44f()));
    hingeComponent->setName("hinge");
    rig->addComponent(hingeComponent);
    testing::holdButton("piston_push", true);
    for (const char* motor : {"elsewhere", "hinge"})
    {
        controller->setValue("pistonMotorName", motor);
        const double start = y();
        scene.run(0.25f);
        EXPECT_EQ(y(), start) << motor;
        EXPECT_FALSE(controller->isHolding()) << motor;
    }
}

} // namespace
} // namespace quorvis::components::test
