// The agent tree: delivery order, removal (nested too), ownership, duplicate adds and look-ups.
#include "agent/AgentNode.h"
#include "agent/AgentFactory.h"
#include "agent/CollisionData.h"
#include "agent/tests/LogCapture.h"
#include "agent/tests/RecordingComponent.h"

#include <gtest/gtest.h>

#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/PositionAttitudeTransform>

#include <memory>

using namespace quorvis::agent;
using namespace quorvis::agent::test;
using quorvis::logging::LEVEL_ERROR;
using quorvis::logging::LEVEL_INFO;

namespace
{

const std::list<AgentEvent> onlyUpdate{AgentEvent::UPDATE};

// The agent owns the new component; the returned pointer is for setting hooks and counters.
// Attaching can itself write to the journal, as "late:attached" shows further down, so tests clear
// the journal just before the delivery they check.
RecordingComponent* recorder(AgentNode& agent, const std::string& name, Journal& journal,
                             std::list<AgentEvent> events = onlyUpdate)
{
    auto* component = new RecordingComponent(name, journal, std::move(events));
    agent.addComponent(component);
    return component;
}

TEST(AgentNode, NewAgentStartsEmptyWithAnIdentityTransformLeadingBackToIt)
{
    AgentNode agent("digger");
    EXPECT_STREQ(agent.getClassName(), "AgentNode");
    EXPECT_EQ(agent.getSelectionPriority(), 1);
    EXPECT_EQ(agent.getParent(), nullptr);
    EXPECT_TRUE(agent.getChildren().empty());
    EXPECT_FALSE(agent.getMarkedForRemoval());
    EXPECT_EQ(agent.getVelocity(), gmtl::Vec3f(0, 0, 0));

    osg::ref_ptr<osg::Transform> transform = agent.getOsgTransform();
    auto* matrixTransform = dynamic_cast<osg::MatrixTransform*>(transform.get());
    ASSERT_NE(matrixTransform, nullptr);
    EXPECT_TRUE(matrixTransform->getMatrix().isIdentity());
    EXPECT_EQ(transform->getName(), "AgentNode MatTrans digger");
    EXPECT_EQ(AgentNode::getAgentNode(transform.get()), &agent);

    AgentNode unnamed;
    // Without a name the prefix keeps its trailing blank.
    EXPECT_EQ(unnamed.getOsgTransform()->getName(), "AgentNode MatTrans ");

    osg::ref_ptr<osg::MatrixTransform> plain = new osg::MatrixTransform;
    EXPECT_EQ(AgentNode::getAgentNode(plain.get()), nullptr);
    // The cast selects the overload that takes a transform; null is answered with null.
    EXPECT_EQ(AgentNode::getAgentNode(static_cast<osg::Transform*>(nullptr)), nullptr);
}

// With two agents of one name the earlier one wins until it dies, then the later one is found. The
// comparison is case-sensitive.
TEST(AgentNode, NameLookupAnswersTheOldestLivingAgent)
{
    // On the heap, so that it can be destroyed while the younger twin lives on.
    auto older = std::make_unique<AgentNode>("twin");
    AgentNode younger("twin");
    EXPECT_EQ(AgentNode::getAgentNode("twin"), older.get());
    older.reset();
    EXPECT_EQ(AgentNode::getAgentNode("twin"), &younger);
    EXPECT_EQ(AgentNode::getAgentNode("Twin"), nullptr);
}

// R holds c1, c2 and the children A and B, and A holds A1. A's whole subtree is finished before B
// gets its turn, so a1 comes before b.
TEST(AgentNode, DeliveryIsOwnComponentsThenChildrenDepthFirst)
{
    Journal journal;
    AgentNode root("R");
    recorder(root, "c1", journal);
    recorder(root, "c2", journal);
    AgentNode* a = root.addChild("A");
    recorder(*a, "a", journal);
    recorder(*a->addChild("A1"), "a1", journal);
    recorder(*root.addChild("B"), "b", journal);
    journal.clear();

    root.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, (Journal{"c1:update", "c2:update", "a:update", "a1:update", "b:update"}));
}

// One component takes every event and one takes none, so a journal with exactly one entry per row
// shows both that the right hook ran and that no other did.
TEST(AgentNode, EachEventCallsItsOwnHookAndNoOther)
{
    const std::pair<AgentEvent::_AgentEventEnum, const char*> table[] = {
        {AgentEvent::PRE_PHYSICS_UPDATE, "prePhysicsUpdate"},
        {AgentEvent::PRE_PHYSICS_TICK, "prePhysicsTick"},
        {AgentEvent::POST_PHYSICS_TICK, "postPhysicsTick"},
        {AgentEvent::POST_PHYSICS_UPDATE, "postPhysicsUpdate"},
        {AgentEvent::UPDATE, "update"},
        {AgentEvent::POST_UPDATE, "postUpdate"},
        {AgentEvent::MOUSE_PRESS, "mousePress"},
        {AgentEvent::MOUSE_RELEASE, "mouseRelease"},
        {AgentEvent::MOUSE_DRAG, "mouseDrag"},
        {AgentEvent::MOUSE_ENTER, "mouseEnter"},
        {AgentEvent::MOUSE_OVER, "mouseOver"},
        {AgentEvent::MOUSE_EXIT, "mouseExit"},
        {AgentEvent::WINDOW_RESIZE, "windowResize"},
        {AgentEvent::AGENT_CREATED, "created"},
        {AgentEvent::AGENT_MODIFIED, "modified"},
    };
    Journal journal;
    AgentNode agent("all");
    // The capture has to exist before the components are added, because the message checked below
    // is logged by the time both adds are done.
    LogCapture log;
    agent.addComponent(new RecordingComponent("every", journal)); // keeps the base answer
    // An empty event list is an answer too: this component gets no event and causes no log
    // message.
    recorder(agent, "none", journal, {});
    EXPECT_EQ(
        log.messages("agent", LEVEL_INFO),
        std::vector<std::string>{"Component RecordingComponent does not implement getSupportedEvents."});

    for (const auto& entry : table)
    {
        journal.clear();
        agent.sendEvent(entry.first);
        EXPECT_EQ(journal, Journal{std::string("every:") + entry.second}) << entry.first;
    }
    journal.clear();
    // The value 13 calls no hook, even on the component that takes everything. It still runs the
    // removal pass, as the test of marked children shows.
    agent.sendEvent(static_cast<AgentEvent::_AgentEventEnum>(13));
    EXPECT_TRUE(journal.empty());

    CollisionData collision;
    // Collisions do not go through the event subscriptions, so the component with the empty list
    // is called as well, in order of attachment.
    agent.onCollision(collision);
    EXPECT_EQ(journal, (Journal{"every:collision", "none:collision"}));
}

TEST(AgentNode, UnknownEventValuesAreRefused)
{
    Journal journal;
    AgentNode agent("bounds");
    agent.addComponent(new RecordingComponent("every", journal));
    // The list mixes a refused value with a good one; the bad entry must not cost the component
    // its UPDATE.
    recorder(agent, "asks too much", journal,
             {static_cast<AgentEvent::_AgentEventEnum>(16), AgentEvent::UPDATE});
    journal.clear();
    // Starts after the adds, so the count below covers only the two refused sends, not what
    // attaching may log.
    LogCapture log;
    // The values 16 and -1 lie just outside the accepted range at either end; each is logged once
    // and reaches no component.
    agent.sendEvent(static_cast<AgentEvent::_AgentEventEnum>(16));
    agent.sendEvent(static_cast<AgentEvent::_AgentEventEnum>(-1));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log.messages("agent", LEVEL_ERROR).size(), 2u);
    agent.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, (Journal{"every:update", "asks too much:update"}));
}

TEST(AgentNode, MarkedChildrenGetTheEventAndGoAfterAllSiblings)
{
    // Runs once with an event that has a hook and once with 13, which has none: removal of marked
    // children must not depend on a hook being called.
    for (int event : {int(AgentEvent::UPDATE), 13})
    {
        SCOPED_TRACE(event);
        Journal journal;
        // Declared before the root, so that the counter outlives the components that increment it
        // when they are destroyed.
        int destroyed = 0;
        AgentNode root("R");
        AgentNode* a = root.addChild("A");
        recorder(*a, "a", journal)->destroyed = &destroyed;
        recorder(*a->addChild("A1"), "a1", journal)->destroyed = &destroyed;
        AgentNode* b = root.addChild("B");
        recorder(*b, "b", journal);
        AgentNode* c = root.addChild("C");
        a->markForRemoval();
        // The root is marked as well, but a parent is what deletes a marked agent. Having none,
        // this stack object survives its own delivery.
        root.markForRemoval();
        journal.clear();

        root.sendEvent(static_cast<AgentEvent::_AgentEventEnum>(event));
        // A and A1 still hear the event although A is marked, and B follows before A is deleted. C
        // has no component and leaves no entry.
        const Journal expected =
            event == AgentEvent::UPDATE ? Journal{"a:update", "a1:update", "b:update"} : Journal{};
        EXPECT_EQ(journal, expected);
        EXPECT_EQ(destroyed, 2) << "A and its subtree are deleted";
        EXPECT_EQ(root.getChildren(), (std::list<AgentNode*>{b, c}));
        EXPECT_EQ(AgentNode::getAgentNode("A"), nullptr);
        // The transform of A has left the root's transform too; those of B and C remain.
        EXPECT_EQ(root.getOsgTransform()->getNumChildren(), 2u);
    }
}

// The mark belongs to the agent and travels with it: whichever agent is its parent when a delivery
// ends does the deleting.
TEST(AgentNode, MarkedAgentsAreRemovedByWhicheverParentHoldsThem)
{
    AgentNode first("first");
    AgentNode second("second");
    AgentNode* moved = first.addChild("moved");
    moved->markForRemoval();
    // Added to the new parent before it is taken from the old one, so the later removeChild on
    // first must not disturb second's hold on it.
    second.addChild(moved);
    first.removeChild(moved);
    // The agent is no longer in first's list, so this delivery must leave it alone.
    first.sendEvent(AgentEvent::UPDATE);
    ASSERT_EQ(second.getChildren().size(), 1u);
    second.sendEvent(AgentEvent::UPDATE);
    EXPECT_TRUE(second.getChildren().empty());

    auto* markedEarly = new AgentNode("early");
    markedEarly->markForRemoval(); // marked while it has no parent: nothing deletes it yet
    // From here on the mark has a parent to act on it, and the next delivery deletes the agent.
    first.addChild(markedEarly);
    first.sendEvent(AgentEvent::UPDATE);
    EXPECT_TRUE(first.getChildren().empty());
}

TEST(AgentNode, NestedDeliveryKeepsAgentsThatAreStillBeingVisited)
{
    // A physics tick nested in POST_PHYSICS_UPDATE marks the agent whose component is running.
    Journal journal;
    AgentNode root("R");
    AgentNode* vehicle = root.addChild("V");
    // Subscribed to both events, so the same component runs again inside its own
    // postPhysicsUpdate.
    RecordingComponent* stepper = recorder(*vehicle, "stepper", journal,
                                           {AgentEvent::POST_PHYSICS_UPDATE, AgentEvent::PRE_PHYSICS_TICK});
    stepper->onHook = [&](const std::string& hook)
    {
        if (hook == "postPhysicsUpdate")
        {
            // The inner delivery reaches the stepper, which marks V. The removal pass that ends
            // this inner delivery must spare V: its component is still on the call stack, and
            // deleting it would destroy the closure being executed.
            root.sendEvent(AgentEvent::PRE_PHYSICS_TICK);
            journal.push_back("after tick");
        }
        else if (hook == "prePhysicsTick")
        {
            vehicle->markForRemoval();
        }
    };
    recorder(*root.addChild("W"), "w", journal, {AgentEvent::POST_PHYSICS_UPDATE});
    journal.clear();

    root.sendEvent(AgentEvent::POST_PHYSICS_UPDATE);
    // "after tick" shows that the closure ran on after the inner delivery, and the last entry that
    // W was still served by the outer one.
    EXPECT_EQ(journal, (Journal{"stepper:postPhysicsUpdate", "stepper:prePhysicsTick", "after tick",
                                "w:postPhysicsUpdate"}));
    EXPECT_EQ(root.getChildren().size(), 1u) << "deleted by the end of the outer delivery";
    EXPECT_EQ(root.getChildren().front()->getName(), "W");
}

// The delivery starts at the child, so no pass of the root encloses it. The running agent must be
// protected all the same, and since nothing deletes it when its delivery ends, it waits for the
// next delivery from the root.
TEST(AgentNode, DeliveryStartedBelowKeepsItsAgentUntilALaterPass)
{
    Journal journal;
    AgentNode root("R");
    AgentNode* child = root.addChild("C");
    RecordingComponent* component = recorder(*child, "c", journal);
    // The component takes only UPDATE, so the POST_UPDATE sent from inside the hook does not enter
    // the hook again.
    component->onHook = [&](const std::string&)
    {
        child->markForRemoval();
        root.sendEvent(AgentEvent::POST_UPDATE); // root's removal pass must not free the running agent
        journal.push_back("still here");
    };
    journal.clear();
    child->sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, (Journal{"c:update", "still here"}));
    ASSERT_EQ(root.getChildren().size(), 1u);
    // No delivery is running inside the child any more, so this pass deletes it.
    root.sendEvent(AgentEvent::POST_UPDATE);
    EXPECT_TRUE(root.getChildren().empty());

    // The same when the marked agent is an ancestor of the one the delivery started at.
    AgentNode* parent = root.addChild("P");
    AgentNode* grandchild = parent->addChild("G");
    recorder(*grandchild, "g", journal)->onHook = [&](const std::string&)
    {
        // Only the parent is marked, yet deleting it would take the running grandchild along; the
        // protection has to cover the ancestors of the agent where a delivery started.
        parent->markForRemoval();
        root.sendEvent(AgentEvent::POST_UPDATE);
        journal.push_back("grandchild still here");
    };
    journal.clear();
    grandchild->sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, (Journal{"g:update", "grandchild still here"}));
    ASSERT_EQ(root.getChildren(), std::list<AgentNode*>{parent});
    root.sendEvent(AgentEvent::POST_UPDATE);
    EXPECT_TRUE(root.getChildren().empty());
}

// Components may be removed and added, and children added, from inside a hook. A removed component
// is skipped at once, while an added component waits for the next delivery.
TEST(AgentNode, ChangesDuringAnEmission)
{
    Journal journal;
    AgentNode agent("E");
    RecordingComponent* first = recorder(agent, "first", journal);
    RecordingComponent* doomed = recorder(agent, "doomed", journal);
    int doomedDestroyed = 0;
    doomed->destroyed = &doomedDestroyed;
    RecordingComponent* late = nullptr;
    first->onHook = [&](const std::string& hook)
    {
        // Once late is set the changes are done; without this test the second delivery would
        // remove and add again.
        if (hook != "update" || late)
            return;
        // The doomed component stands behind the running one and has not had its turn, so it must
        // get no update in this pass.
        agent.removeComponent(doomed);
        // Writes "late:attached" at once, but no "late:update" before the second delivery.
        late = recorder(agent, "late", journal);
        agent.addChild("grown"); // appended during the delivery: visited in the same pass
    };
    recorder(*agent.addChild("child"), "child", journal);
    journal.clear();

    agent.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, (Journal{"first:update", "late:attached", "child:update"}));
    journal.clear();
    agent.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, (Journal{"first:update", "late:update", "child:update"}));
    // Removal handed the component back to the test, which has to delete it itself.
    EXPECT_EQ(doomedDestroyed, 0);
    EXPECT_EQ(doomed->getAgentNode(), nullptr);
    delete doomed;
    EXPECT_EQ(doomedDestroyed, 1);
}

// An agent deletes what it still holds when it dies. Whatever was removed before belongs to the
// caller.
TEST(AgentNode, OwnsComponentsAndChildrenButRemovalDeletesNothing)
{
    Journal journal;
    int destroyed = 0;
    auto agent = std::make_unique<AgentNode>("owner");
    recorder(*agent, "kept", journal)->destroyed = &destroyed;
    RecordingComponent* removed = recorder(*agent, "removed", journal);
    removed->destroyed = &destroyed;
    AgentNode* keptChild = agent->addChild("keptChild");
    recorder(*keptChild, "grandchild", journal)->destroyed = &destroyed;
    AgentNode* removedChild = agent->addChild("removedChild");

    agent->removeComponent(removed);
    agent->removeChild(removedChild);
    EXPECT_EQ(removedChild->getParent(), nullptr);
    EXPECT_EQ(agent->getOsgTransform()->getNumChildren(), 1u);
    agent.reset();
    // All three recorders share the counter; the removed one is still alive and therefore not
    // counted.
    EXPECT_EQ(destroyed, 2) << "the kept component and the grandchild's";
    EXPECT_EQ(AgentNode::getAgentNode("keptChild"), nullptr);
    // The name look-up covers agents without a parent too, so the removed child is still found.
    EXPECT_EQ(AgentNode::getAgentNode("removedChild"), removedChild);
    delete removed;
    delete removedChild;
}

// The references outside the inner block keep both transforms alive after the agent is gone, so
// they can still be asked for their agent. Neither the current nor the once installed transform
// may lead to the dead one.
TEST(AgentNode, DestroyedAgentLeavesEveryGroupAndItsTransformForgetsIt)
{
    osg::ref_ptr<osg::Group> first = new osg::Group;
    osg::ref_ptr<osg::Group> second = new osg::Group;
    osg::ref_ptr<osg::Transform> transform;
    osg::ref_ptr<osg::Transform> replaced;
    {
        AgentNode agent("shared");
        transform = agent.getOsgTransform();
        // A transform can hang in several groups, and the agent's destruction must take it out of
        // each.
        first->addChild(transform.get());
        second->addChild(transform.get());
        agent.setOsgTransform(new osg::PositionAttitudeTransform);
        replaced = agent.getOsgTransform();
        EXPECT_EQ(AgentNode::getAgentNode(replaced.get()), &agent);
        agent.setOsgTransform(transform);
    }
    EXPECT_EQ(first->getNumChildren(), 0u);
    EXPECT_EQ(second->getNumChildren(), 0u);
    EXPECT_EQ(AgentNode::getAgentNode(transform.get()), nullptr) << "the transform outlived its agent";
    EXPECT_EQ(AgentNode::getAgentNode(replaced.get()), nullptr);
}

// The foreign node goes in after child 20 and so sits at index 21, with 29 more agent transforms
// behind it. Taking the children off must neither skip a transform nor hit this node as the
// indices shift.
TEST(AgentNode, DestroyedParentTakesOnlyItsChildrensTransformsOffItsOwn)
{
    osg::ref_ptr<osg::Transform> transform;
    osg::ref_ptr<osg::Node> foreign = new osg::Group;
    {
        AgentNode wide("wide");
        transform = wide.getOsgTransform();
        for (int i = 0; i < 50; ++i)
        {
            wide.addChild("child");
            if (i == 20)
                transform->addChild(foreign.get());
        }
    }
    ASSERT_EQ(transform->getNumChildren(), 1u);
    EXPECT_EQ(transform->getChild(0), foreign.get());
    EXPECT_EQ(AgentNode::getAgentNode("child"), nullptr);
}

TEST(AgentNode, DeletingAnAttachedComponentOrChildDetachesItFirst)
{
    Journal journal;
    AgentNode root("R");
    RecordingComponent* component = recorder(root, "gone", journal);
    recorder(root, "stays", journal);
    AgentNode* child = root.addChild("child");
    // Deleted without a removal first: the destructor has to detach the component, or the agent
    // would later call and delete it a second time.
    delete component;
    delete child;
    journal.clear();
    root.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, Journal{"stays:update"});
    EXPECT_EQ(root.getComponent("gone"), nullptr);
    EXPECT_TRUE(root.getChildren().empty());
    EXPECT_EQ(root.getOsgTransform()->getNumChildren(), 0u);
}

// A copy takes over the name but neither the agent nor the event subscriptions, and its
// destruction must leave the original subscribed.
TEST(AgentNode, CopiedComponentDoesNotShareTheOriginalsConnections)
{
    Journal journal;
    AgentNode agent("copies");
    RecordingComponent* original = recorder(agent, "original", journal);
    {
        RecordingComponent copy(*original);
        EXPECT_EQ(copy.getAgentNode(), nullptr);
        EXPECT_EQ(copy.getName(), "original");
        AgentNode other("other");
        other.addComponent(&copy);
        // The copy lives on the stack, so it must leave before the other agent is destroyed and
        // deletes what it still holds.
        other.removeComponent(&copy);
    }
    journal.clear();
    agent.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, Journal{"original:update"});
}

TEST(AgentNode, RepeatedAddsKeepOneEntryAndMovesLeaveOneOwner)
{
    Journal journal;
    AgentNode root("R");
    AgentNode other("O");
    RecordingComponent* component = recorder(root, "c", journal);
    // Adding again answers the same pointer and must not subscribe twice; the single "c:update"
    // below proves it.
    EXPECT_EQ(root.addComponent(component), component);
    AgentNode* child = root.addChild("child");
    EXPECT_EQ(root.addChild(child), child);
    EXPECT_EQ(root.getChildren().size(), 1u);
    EXPECT_EQ(root.getOsgTransform()->getNumChildren(), 1u);
    journal.clear();
    root.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, Journal{"c:update"});

    // Moving: add to the new parent, then remove from the old one.
    other.addChild(child);
    // This late removal from the old parent must not clear the parent link, which already points
    // to the new one.
    root.removeChild(child);
    // A component needs no removal from its old agent: adding it elsewhere moves its ownership and
    // its subscriptions.
    other.addComponent(component);
    EXPECT_EQ(child->getParent(), &other);
    EXPECT_TRUE(root.getChildren().empty());
    EXPECT_EQ(root.getOsgTransform()->getNumChildren(), 0u);
    EXPECT_EQ(other.getOsgTransform()->getNumChildren(), 1u);
    EXPECT_EQ(component->getAgentNode(), &other);
    journal.clear();
    root.sendEvent(AgentEvent::UPDATE);
    EXPECT_TRUE(journal.empty());
    other.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(journal, Journal{"c:update"});

    LogCapture log;
    // The child now hangs under other, so this adoption would close a loop. It is refused with
    // null and an error, and other stays without a parent.
    EXPECT_EQ(child->addChild(&other), nullptr) << "an agent cannot adopt its own ancestor";
    EXPECT_EQ(other.addChild(&other), nullptr);
    EXPECT_EQ(log.messages("agent", LEVEL_ERROR).size(), 2u);
    EXPECT_EQ(other.getParent(), nullptr);
}

TEST(AgentNode, LookUpsAndVisitorsFollowListOrder)
{
    Journal journal;
    AgentNode root("R");
    recorder(root, "same", journal);
    RecordingComponent* second = recorder(root, "same", journal);
    // Renamed after attaching: look-ups compare the current name, not the one at the time of the
    // add.
    second->setName("renamed");
    AgentNode* a = root.addChild("x");
    root.addChild("x");
    AgentNode* grandchild = a->addChild("deep");

    EXPECT_EQ(root.getComponent("renamed"), second);
    EXPECT_EQ(root.getComponent("nope"), nullptr);
    // Two children are called "x"; the first one added is answered, and getOrAddChild creates no
    // third.
    EXPECT_EQ(root.getChild("x"), a);
    EXPECT_EQ(root.getOrAddChild("x"), a);
    // The existing name decides, so the unknown class does not matter here. It does in the next
    // line, where a component would have to be created.
    EXPECT_EQ(root.getOrAddComponent("NoSuchClass", "same"), root.getComponent("same"));
    EXPECT_EQ(root.getOrAddComponent("NoSuchClass", "other"), nullptr);
    EXPECT_EQ(root.addComponent(std::string("NoSuchClass")), nullptr);
    EXPECT_EQ(root.addComponent(static_cast<Component*>(nullptr)), nullptr);

    struct Case
    {
        const char* name;
        int depth;
        bool found;
    };
    // A depth of 0 or below finds nothing, and depth 1 finds the direct child "x". The grandchild
    // "deep" is answered with false at 1 and at 5.
    for (const Case& c : {Case{"x", 0, false}, Case{"x", 1, true}, Case{"deep", 1, false},
                          Case{"deep", 5, false}, Case{"x", -3, false}})
        EXPECT_EQ(root.hasAgent(c.name, c.depth), c.found) << c.name << " at depth " << c.depth;
    // The component hangs on the root and gives the root's answer.
    EXPECT_TRUE(second->hasAgent("x", 1));
    EXPECT_EQ(grandchild->getParent(), a);

    // The visitors stay on one level: "deep" does not appear, and both children named "x" do.
    std::vector<std::string> seen;
    root.visitComponents([&](Component* component) { seen.push_back(component->getName()); });
    root.visitChildren([&](AgentNode* child) { seen.push_back(child->getName()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"same", "renamed", "x", "x"}));
}

// The transform was hung by hand, so the stranger is in no child list. removeChild still takes the
// transform off and leaves the agent alone.
TEST(AgentNode, RemovingAStrangerOnlyDetachesItsTransform)
{
    AgentNode root("R");
    AgentNode stranger("S");
    root.getOsgTransform()->addChild(stranger.getOsgTransform().get());
    root.removeChild(&stranger);
    EXPECT_EQ(root.getOsgTransform()->getNumChildren(), 0u);
    EXPECT_TRUE(root.getChildren().empty());
}

// A factory as the particle-effect library builds on the base: its own agents, placed under the root.
class EffectFactory : public AgentFactory
{
public:
    EffectFactory() : AgentFactory("EffectFactory", "dust") {}
    AgentNode* createAgent() override
    {
        AgentNode* agent = AgentFactory::createAgent();
        // Differs from the default of 1, so the check below can tell that this override ran.
        agent->setSelectionPriority(-1);
        return agent;
    }

protected:
    // Decides where createAndAddAgent puts the agent that createAgent made; the base leaves it
    // without a parent.
    AgentNode* addAgent(AgentNode* agent) override { return getRootAgent()->addChild(agent); }
};

TEST(AgentFactory, DerivedFactoriesMakeAndPlaceTheirAgents)
{
    AgentFactory plain;
    EXPECT_EQ(plain.getFactoryName(), "AgentFactory");
    // No parent holds this agent, so the test has to own it.
    std::unique_ptr<AgentNode> made(plain.createAndAddAgent());
    EXPECT_EQ(made->getName(), "AgentNode");
    EXPECT_EQ(made->getParent(), nullptr);

    AgentNode root("root");
    osg::ref_ptr<osg::Group> scene = new osg::Group;
    AgentFactory::setRootAgent(&root);
    AgentFactory::setSceneData(scene);
    EXPECT_EQ(AgentFactory::getSceneData(), scene);
    EffectFactory effects;
    AgentNode* dust = effects.createAndAddAgent();
    EXPECT_EQ(dust->getName(), "dust");
    EXPECT_EQ(dust->getSelectionPriority(), -1);
    EXPECT_EQ(dust->getParent(), &root);
    // Both settings are static and outlive the test; left in place, the root would be a dangling
    // pointer once this function returns.
    AgentFactory::setRootAgent(nullptr);
    AgentFactory::setSceneData(nullptr);
}

} // namespace
