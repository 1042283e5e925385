// The test scene's event routing: each manifold to both agents with one record, substeps as agent events.
#include "components/testing/PhysicsEventRouter.h"

#include "agent/AgentNode.h"
#include "agent/CollisionData.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/testing/FakeCollisionData.h"
#include "dynamics/testing/FakeDynamicsBody.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorvis::components::test
{
namespace
{

using dynamics::testing::FakeCollisionData;
using dynamics::testing::FakeContactPoint;
using dynamics::testing::FakeDynamicsBody;

// Keeps every record it is handed and counts the substep events; drops the first contact it sees.
class Witness : public agent::Component
{
public:
    const char* getClassName() override { return "Witness"; }
    void onCollision(agent::CollisionData& collision) override
    {
        // Stores a copy of the record, so the test can read it after the callback returns; its
        // collisionData pointer still refers to the caller's contacts.
        records.push_back(collision);
        // A manifold can arrive without contacts, and index 0 exists only when the count is above
        // zero.
        if (collision.collisionData->getNumContactPoints() > 0)
            collision.collisionData->ignore(0);
    }
    void prePhysicsTick() override { ++preTicks; }
    void postPhysicsTick() override { ++postTicks; }
    std::vector<agent::CollisionData> records;
    int preTicks = 0, postTicks = 0;
};

// A child of the root with a fake body and a Witness. The raw pointers let a test pass the body to
// the router and read what the witness got; the struct itself deletes nothing.
struct BodyAgent
{
    explicit BodyAgent(agent::AgentNode& root, const char* name) : agent(root.addChild(name))
    {
        body = new FakeDynamicsBody;
        auto* rigidBody = new agent::RigidBodyComponent;
        rigidBody->setBody(body);
        agent->addComponent(rigidBody);
        witness = new Witness;
        agent->addComponent(witness);
    }
    agent::AgentNode* agent;
    FakeDynamicsBody* body;
    Witness* witness;
};

TEST(PhysicsEventRouter, EachManifoldReachesBothAgentsWithOneRecord)
{
    // Declared first, so it is destroyed last, after the router built on it.
    agent::AgentNode root("root");
    BodyAgent a(root, "a"), b(root, "b");
    FakeDynamicsBody loose; // a body of no agent, as a soil clump is
    testing::PhysicsEventRouter router(root);
    FakeCollisionData contacts(
        {FakeContactPoint(gmtl::Vec3f(0.0f, 0.0f, 1.0f), -0.01f, gmtl::Vec3d(1.0, 2.0, 0.0))});

    // One body with an agent is enough for the pair to be accepted.
    EXPECT_TRUE(router.acceptsCollision(a.body, &loose));
    router.handleCollision(a.body, b.body, contacts);
    // Asserted, not just expected, because records[0] is read below and would be out of range on
    // an empty vector.
    ASSERT_EQ(a.witness->records.size(), 1u);
    ASSERT_EQ(b.witness->records.size(), 1u);
    for (const agent::CollisionData& record : {a.witness->records[0], b.witness->records[0]})
    {
        EXPECT_TRUE(record.valid);
        EXPECT_EQ(record.agentA, a.agent) << "not swapped for the second agent";
        EXPECT_EQ(record.agentB, b.agent);
        // The same address means the handlers worked on the caller's own contacts, which is how
        // ignore(0) shows up in them afterwards.
        EXPECT_EQ(record.collisionData, &contacts);
    }
    EXPECT_TRUE(contacts.isIgnored(0)) << "handlers change the contacts before the solver";

    router.handleCollision(a.body, &loose, contacts);
    ASSERT_EQ(a.witness->records.size(), 2u);
    EXPECT_EQ(a.witness->records[1].agentB, nullptr);
    // The same pair in reverse order: a's count stays at 2, although a.body does have an agent.
    router.handleCollision(&loose, a.body, contacts);
    EXPECT_EQ(a.witness->records.size(), 2u) << "body a of no agent: reported to none";
}

TEST(PhysicsEventRouter, SubstepsBecomeTickEventsThroughTheTree)
{
    agent::AgentNode root("root");
    BodyAgent a(root, "a");
    testing::PhysicsEventRouter router(root);
    // Five substeps of 1/300 s make one frame of 1/60 s, and each must raise both counters once.
    for (int i = 0; i < 5; ++i)
    {
        router.preTick(1.0f / 300.0f);
        router.postTick(1.0f / 300.0f);
    }
    EXPECT_EQ(a.witness->preTicks, 5);
    EXPECT_EQ(a.witness->postTicks, 5);
}

} // namespace
} // namespace quorvis::components::test
