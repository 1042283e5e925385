// Physics over a subtree: teleporting bodies and collecting bodies and joints.
#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsJoints.h"
#include "platform/gmtl/Generate.h"

#include <gtest/gtest.h>

using namespace quorvis::agent;
using namespace quorvis::dynamics::testing;

namespace
{

// The body has no world. Handing it over already records "setUserData", which is why that call
// comes first in the lists checked below.
FakeDynamicsBody* giveBody(AgentNode& agent, const gmtl::Vec3d& at)
{
    auto* body = new FakeDynamicsBody(nullptr, 1.0f, gmtl::makeTrans<gmtl::Matrix44d>(at));
    auto* component = new RigidBodyComponent;
    component->setBody(body);
    agent.addComponent(component);
    return body;
}

TEST(AgentPhysics, MagicMoveLiftsEveryBodyOfTheSubtreeAndStopsIt)
{
    AgentNode vehicle("vehicle");
    AgentNode* chassis = vehicle.addChild("chassis");
    AgentNode* arm = chassis->addChild("arm");
    // Has no body of its own, so the walk must go on through it to reach the bucket.
    AgentNode* bare = vehicle.addChild("bare");
    AgentNode* bucket = bare->addChild("bucket");
    FakeDynamicsBody* bodies[] = {giveBody(*chassis, {1, 2, 3}), giveBody(*arm, {4, 5, 6}),
                                  giveBody(*bucket, {-1, 0, 0.5})};
    const gmtl::Vec3d starts[] = {{1, 2, 3}, {4, 5, 6}, {-1, 0, 0.5}};
    for (FakeDynamicsBody* body : bodies)
    {
        body->velocity = gmtl::Vec3f(1, 1, 1);
        body->angularVelocity = gmtl::Vec3f(0, 2, 0);
        // Put to sleep, so that the move has something to wake.
        body->active = false;
    }

    vehicle.magicMove(gmtl::Vec3d(0, 0, 5));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        FakeDynamicsBody* body = bodies[i];
        // The exact order is checked: the body is woken before it is moved, and both velocities
        // are cleared after the move.
        EXPECT_EQ(body->calls, (std::vector<std::string>{"setUserData", "activate", "setPosition",
                                                         "setVelocity", "setAngularVelocity"}));
        // Elements 12 to 14 hold the translation. The arm starts at (4, 5, 6) and must end at (4,
        // 5, 11): each body is shifted by the offset, not placed at it.
        EXPECT_EQ(body->transform.mData[12], starts[i][0]);
        EXPECT_EQ(body->transform.mData[13], starts[i][1]);
        EXPECT_EQ(body->transform.mData[14], starts[i][2] + 5);
        EXPECT_EQ(body->velocity, gmtl::Vec3f(0, 0, 0));
        EXPECT_EQ(body->angularVelocity, gmtl::Vec3f(0, 0, 0));
    }
    EXPECT_EQ(vehicle.getPosition(), gmtl::Vec3d(0, 0, 0)) << "agents follow at their next update";
    EXPECT_EQ(bare->getPosition(), gmtl::Vec3d(0, 0, 0));
}

// One agent may hold several bodies, and the result covers the agent itself and everything below
// it. From the child only the third body is found, since the search does not go upwards.
TEST(AgentPhysics, BodiesAndJointsAreCollectedFromEveryComponentOfTheSubtree)
{
    AgentNode vehicle("vehicle");
    FakeDynamicsBody* first = giveBody(vehicle, {0, 0, 0});
    FakeDynamicsBody* second = giveBody(vehicle, {1, 0, 0});
    AgentNode* child = vehicle.addChild("child");
    FakeDynamicsBody* third = giveBody(*child, {2, 0, 0});
    // An empty component must add no null to the set; the same holds for the joint component
    // without a joint below.
    child->addComponent(new RigidBodyComponent); // holds no body

    auto* hinge = new FakeRevoluteJoint;
    auto* slider = new FakePrismaticJoint;
    auto* hingeComponent = new JointComponent;
    hingeComponent->setJoint(hinge);
    vehicle.addComponent(hingeComponent);
    auto* sliderComponent = new JointComponent;
    sliderComponent->setJoint(slider);
    child->addComponent(sliderComponent);
    child->addComponent(new JointComponent);

    using quorvis::dynamics::DynamicsBody;
    using quorvis::dynamics::DynamicsJoint;
    EXPECT_EQ(vehicle.getDynamicsBodies(), (std::set<DynamicsBody*>{first, second, third}));
    EXPECT_EQ(child->getDynamicsBodies(), std::set<DynamicsBody*>{third});
    EXPECT_EQ(vehicle.getDynamicsJoints(), (std::set<DynamicsJoint*>{static_cast<DynamicsJoint*>(hinge),
                                                                     static_cast<DynamicsJoint*>(slider)}));
}

} // namespace
