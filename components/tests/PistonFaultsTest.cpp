// The piston controller without the parts it needs: no body, no parent, a joint of another kind.
#include "components/PistonController.h"

#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "components/testing/TestInputs.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsJoints.h"

#include <gtest/gtest.h>

namespace quorvis::components::test
{
namespace
{

using dynamics::testing::FakeDynamicsBody;
using dynamics::testing::FakeRevoluteJoint;

// Steps a piston controller in three incomplete agents and checks that none of them pushes
// anything or counts as holding. Both helpers attach what they make to the agent passed in and
// hand back a raw pointer, which the test later reads for recorded forces and state. The two
// strings set here must match the joint name and the button used in the test.
PistonController* addPiston(agent::AgentNode& agent)
{
    auto* controller = new PistonController;
    controller->setValue("pistonMotorName", "piston");
    controller->setValue("pistonPushAxisName", "piston_push");
    agent.addComponent(controller);
    return controller;
}

FakeDynamicsBody* addBody(agent::AgentNode& agent)
{
    auto* body = new FakeDynamicsBody;
    auto* rigidBody = new agent::RigidBodyComponent;
    rigidBody->setBody(body);
    agent.addComponent(rigidBody);
    return body;
}

TEST(PistonController, SkipsTheStepWithoutItsBodyParentOrD6Joint)
{
    // Held through all three steps, so a missing push can't be put down to idle input.
    testing::holdButton("piston_push", true);

    agent::AgentNode rig("rig");
    auto* hinge = new FakeRevoluteJoint;
    auto* joint = new agent::JointComponent;
    joint->setJoint(hinge);
    // The hinge carries the name the controllers are given, so only its kind is wrong.
    joint->setName("piston");
    rig.addComponent(joint);

    agent::AgentNode* bodiless = rig.addChild("bodiless");
    PistonController* withoutBody = addPiston(*bodiless);
    withoutBody->prePhysicsUpdate();

    agent::AgentNode orphan("orphan");
    FakeDynamicsBody* orphanBody = addBody(orphan);
    addPiston(orphan)->prePhysicsUpdate();

    // This agent has both a body and a parent, which leaves the joint as the one unmet need.
    agent::AgentNode* rod = rig.addChild("rod");
    FakeDynamicsBody* rodBody = addBody(*rod);
    PistonController* onHinge = addPiston(*rod);
    onHinge->prePhysicsUpdate();

    EXPECT_TRUE(hinge->calls.empty()) << "a hinge is no D6 joint";
    EXPECT_EQ(gmtl::length(orphanBody->force), 0.0f);
    EXPECT_EQ(gmtl::length(rodBody->force), 0.0f);
    EXPECT_FALSE(withoutBody->isHolding());
    EXPECT_FALSE(onHinge->isHolding());
    // Button state is set through free functions and outlives the agents, so it is cleared here.
    testing::releaseAll();
}

} // namespace
} // namespace quorvis::components::test
