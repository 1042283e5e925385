// Contacts of a real Bullet world reach the agents of both bodies with one record; substeps become tick
// events inside POST_PHYSICS_UPDATE; PhysicsUpdateComponents step the world once each per frame.
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsUserData.h"
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"
#include "plugin/dynamics_scene/tests/RecorderComponents.h"

#include <algorithm>
#include <map>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{
namespace
{

// User data that is not an agent component, which makes a clump a body without an agent.
struct LooseSoil : dynamics::DynamicsUserData
{
};

// Sees every manifold the world reports before handing it on to the plug-in.
class ManifoldTap : public dynamics::CollisionHandler
{
public:
    explicit ManifoldTap(DynamicsScenePlugin& plugin) : plugin(plugin) {}
    bool acceptsCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b) override
    {
        return plugin.acceptsCollision(a, b);
    }
    void handleCollision(dynamics::DynamicsBody* a, dynamics::DynamicsBody* b,
                         dynamics::DynamicsCollisionData& data) override
    {
        // The journal's size before and after the plug-in's turn marks the records this manifold
        // caused, as a half-open range: 6 before and 8 after means records 6 and 7. The pointer
        // received must be set before the tap is installed.
        manifolds.push_back({a, b, &data, received->size()});
        plugin.handleCollision(a, b, data);
        manifolds.back().recordsEnd = received->size();
    }

    struct Manifold
    {
        dynamics::DynamicsBody* a;
        dynamics::DynamicsBody* b;
        dynamics::DynamicsCollisionData* data;
        size_t recordsBegin;
        size_t recordsEnd = 0;
    };
    std::vector<Manifold> manifolds;
    std::vector<Received>* received = nullptr;

private:
    DynamicsScenePlugin& plugin;
};

agent::AgentNode* agentOf(dynamics::DynamicsBody* body)
{
    // User data of another kind, or none, gives null, which the test reads as a body without an
    // agent.
    auto* component = dynamic_cast<agent::RigidBodyComponent*>(body->getUserData());
    return component ? component->getAgentNode() : nullptr;
}

class Routing : public PhysicsScene
{
protected:
    dynamics::DynamicsBody* addClump(double x, double z)
    {
        dynamics::DynamicsBody* clump = world->createClump(&soil, 0.2f, 0.8f, 0.0f);
        clump->setPosition(gmtl::Point3d(x, 0.0, z));
        world->addBody(clump);
        // No agent owns a clump, so the fixture remembers it and has to delete it.
        clumps.push_back(clump);
        return clump;
    }
    // Clumps go before the base tear-down, which asserts that the world holds no bodies. Each is
    // taken out of the world before it is deleted, so the world never keeps a pointer to a dead
    // body.
    void TearDown() override
    {
        for (dynamics::DynamicsBody* clump : clumps)
        {
            world->removeBody(clump);
            delete clump;
        }
        PhysicsScene::TearDown();
    }
    // Handed to the clumps by address; as a member it outlives them, since they are deleted in
    // TearDown.
    LooseSoil soil;
    std::vector<dynamics::DynamicsBody*> clumps;
};

TEST_F(Routing, EachManifoldReachesBodyAsAgentThenBodyBsAgentWithOneRecord)
{
    makeTerrain(0.0);
    attachPhysicsUpdate();
    // A clump added before the boxes comes first in its pairs, one added after them second.
    dynamics::DynamicsBody* clumpFirst = addClump(0.75, 0.15);
    agent::AgentNode* lower = addBoxAgent("lower", 0.5, 0.5f, 10.0f);
    agent::AgentNode* upper = addBoxAgent("upper", 1.5, 0.5f, 10.0f);
    dynamics::DynamicsBody* clumpLast = addClump(-0.75, 0.15);
    // Both clumps lean on the lower box.
    clumpFirst->setVelocity(gmtl::Vec3f(-1.0f, 0.0f, 0.0f));
    // The lower box reaches from x = -0.5 to 0.5 and the clumps start at 0.75 and -0.75, so the
    // opposite velocities drive them against its two sides.
    clumpLast->setVelocity(gmtl::Vec3f(1.0f, 0.0f, 0.0f));

    std::vector<Received> received;
    for (agent::AgentNode* agent : {lower, upper, terrainAgent})
        agent->addComponent(new CollisionRecorder(received));
    ManifoldTap tap(*plugin);
    tap.received = &received;
    world->setCollisionHandler(&tap);
    frames(30);
    // The tap is a local, so the plug-in is put back as handler before the world could call a dead
    // object.
    world->setCollisionHandler(plugin.get());

    std::map<std::string, int> kinds;
    for (const ManifoldTap::Manifold& manifold : tap.manifolds)
    {
        agent::AgentNode* a = agentOf(manifold.a);
        agent::AgentNode* b = agentOf(manifold.b);
        std::vector<Received> expected;
        // The agent of body a decides: without one nobody is told, even if body b has an agent.
        // With a alone there is one record, whose agentB is null. With both, a's agent comes first
        // and b's second, and both see the same a, b and data.
        if (a)
        {
            expected.push_back({a, a, b, manifold.data});
            if (b)
                expected.push_back({b, a, b, manifold.data});
        }
        const std::vector<Received> got(received.begin() + long(manifold.recordsBegin),
                                        received.begin() + long(manifold.recordsEnd));
        // Fatal, because the loop below indexes both vectors by the same i.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(got[i].receiver, expected[i].receiver);
            EXPECT_EQ(got[i].agentA, expected[i].agentA);
            EXPECT_EQ(got[i].agentB, expected[i].agentB);
            EXPECT_EQ(got[i].data, expected[i].data);
        }
        // Sorting by kind proves that the comparison above met the interesting cases and did not
        // pass for want of contacts. A clump touching the terrain or another clump falls through
        // and is not counted.
        const bool clumpA = manifold.a == clumpFirst || manifold.a == clumpLast;
        const bool clumpB = manifold.b == clumpFirst || manifold.b == clumpLast;
        if (clumpA && b && b != terrainAgent)
            ++kinds["clump a, body b"];
        else if (clumpB && a && a != terrainAgent)
            ++kinds["body a, clump b"];
        else if (a && b && (a == terrainAgent || b == terrainAgent))
            ++kinds["body and terrain"];
        else if (a && b)
            ++kinds["body and body"];
    }
    // Indexing the map adds a missing kind with the count 0, so its absence shows up as a failed
    // check with the kind's name.
    for (const char* kind : {"clump a, body b", "body a, clump b", "body and terrain", "body and body"})
        EXPECT_GT(kinds[kind], 0) << "no manifold of the kind " << kind;
}

class Ticks : public PhysicsScene
{
protected:
    // Tick events seen by a child agent over the frames.
    int ticksOver(int frameCount)
    {
        std::vector<std::string> journal;
        agent::AgentNode* child = app->getAgentNode()->addChild("listener");
        child->addComponent(new EventRecorder(journal, "child"));
        frames(frameCount);
        // The child's recorder refers to the local journal, so the child has to go before this
        // function returns. That also lets ticksOver be called repeatedly in one test.
        delete child;
        // A substep gives one PRE and one POST tick, so counting the PRE entries counts substeps.
        return int(std::count(journal.begin(), journal.end(), "child PRE_PHYSICS_TICK"));
    }
};

TEST_F(Ticks, ArriveAroundEverySubstepInsidePostPhysicsUpdate)
{
    std::vector<std::string> journal;
    agent::AgentNode* root = app->getAgentNode();
    // The stepping component stands after another of root's components; children still come later.
    root->addComponent(new EventRecorder(journal, "root"));
    attachPhysicsUpdate();
    root->addChild("child")->addComponent(new EventRecorder(journal, "child"));
    frames(1);

    std::vector<std::string> ticks;
    // rfind with position 0 matches at the start of the entry only, which makes it a prefix test.
    for (const std::string& entry : journal)
        if (entry.find("TICK") != std::string::npos && entry.rfind("child", 0) == 0)
            ticks.push_back(entry);
    ASSERT_FALSE(ticks.empty());
    // Even places must be PRE and odd ones POST, so substeps neither nest nor lose one half of a
    // pair at the start or in between.
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], i % 2 == 0 ? "child PRE_PHYSICS_TICK" : "child POST_PHYSICS_TICK");
    // Index of the first such entry; one that never came gives the journal's size, beyond all real
    // indexes.
    const auto at = [&journal](const std::string& entry)
    { return std::find(journal.begin(), journal.end(), entry) - journal.begin(); };
    EXPECT_LT(at("root POST_PHYSICS_UPDATE"), at("child PRE_PHYSICS_TICK"));
    // Turns a reverse position into a forward index: in a journal of 10 whose last tick is at 7,
    // rend minus the found iterator is 8, and 8 - 1 = 7.
    const long lastTick =
        journal.rend() - std::find(journal.rbegin(), journal.rend(), "child POST_PHYSICS_TICK") - 1;
    EXPECT_GT(at("child POST_PHYSICS_UPDATE"), lastTick);
    // Root's own tick events come before its children's, each substep.
    EXPECT_LT(at("root PRE_PHYSICS_TICK"), at("child PRE_PHYSICS_TICK"));
}

TEST_F(Ticks, TwoStepperComponentsStepTwiceAFrameNoneNever)
{
    const int frameCount = 12;
    // Without a stepping component frames pass but the world stands still.
    EXPECT_EQ(ticksOver(frameCount), 0) << "nothing creates the stepping component";
    attachPhysicsUpdate();
    const int once = ticksOver(frameCount);
    // 300 substeps a second at 60 frames a second.
    EXPECT_NEAR(once, 5 * frameCount, 1);
    // The second stepper sits on a child agent, so the components need not share an agent to add
    // up.
    app->getAgentNode()->addChild("second stepper")->addComponent("PhysicsUpdateComponent");
    // Both steppers advance the world by a full frame: about 2 * 60 = 120 substeps over the 12
    // frames.
    EXPECT_NEAR(ticksOver(frameCount), 2 * once, 1);
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
