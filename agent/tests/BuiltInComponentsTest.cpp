// The agent library's own components, driving the physics test doubles.
#include "agent/AgentNode.h"
#include "agent/GeometryComponent.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "agent/SceneGraphModifierComponent.h"
#include "agent/VisualModelComponent.h"
#include "agent/VisualModelComponentModelLoader.h"
#include "agent/tests/LogCapture.h"
#include "agent/tests/ModelWorldTest.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsJoints.h"
#include "dynamics/testing/FakeDynamicsWorld.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osgDB/WriteFile>

#include <cstdio>
#include <memory>
#include <sstream>

using namespace quorvis::agent;
using namespace quorvis::dynamics::testing;
using quorvis::agent::test::LogCapture;
using quorvis::logging::LEVEL_ERROR;
using quorvis::logging::LEVEL_INFO;

namespace
{

// These tests attach the built-in components to agents, drive them with events or direct calls,
// and watch the effect on fake bodies, joints and worlds. The fakes count deletions and the fake
// world lists its contents, which shows who owns what: a body or joint given to a component leaves
// the world and is deleted with it. The visual model tests work through a world and a loader set
// as static members, so a test that changes them must set them back before its next step.
gmtl::Matrix44d translation(double x, double y, double z)
{
    return gmtl::makeTrans<gmtl::Matrix44d>(gmtl::Vec3d(x, y, z));
}

// Creation by name is what XML documents rely on, so each registered string has to equal the class
// name. Only the visual model names itself and has a field, its file path.
TEST(BuiltInComponents, AreRegisteredUnderTheirClassNames)
{
    for (const char* name : {"JointComponent", "RigidBodyComponent", "GeometryComponent",
                             "SceneGraphModifierComponent", "VisualModelComponent"})
    {
        std::unique_ptr<Component> component(Component::createComponent(name));
        ASSERT_NE(component, nullptr) << name;
        EXPECT_STREQ(component->getClassName(), name);
        EXPECT_EQ(component->getName(), std::string(name) == "VisualModelComponent" ? name : "");
        std::list<std::string> fields;
        component->getFieldNames(fields);
        EXPECT_EQ(fields.size(), std::string(name) == "VisualModelComponent" ? 1u : 0u) << name;
    }
}

// The body drives the agent here: on UPDATE its transform is copied to the agent, but only if it
// is awake. The agent therefore stays at 0 0 0 until the last UPDATE of this part moves it to 1 2
// 3.
TEST(RigidBodyComponent, CopiesTheBodyTransformOnlyWhileTheBodyIsAwake)
{
    AgentNode agent("vehicle");
    auto* component = new RigidBodyComponent;
    auto* body = new FakeDynamicsBody(nullptr, 1.0f, translation(1, 2, 3));
    component->setBody(body);
    agent.addComponent(component);
    EXPECT_EQ(agent.getRigidBody(), component);
    // The body's user data points back to the component, which gives a way from a body to its
    // agent.
    EXPECT_EQ(dynamic_cast<RigidBodyComponent*>(body->getUserData())->getAgentNode(), &agent);

    body->active = false;
    agent.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(agent.getPosition(), gmtl::Vec3d(0, 0, 0));
    agent.sendEvent(AgentEvent::POST_UPDATE); // not connected
    // The body is awake now, so only the kind of event can explain why the agent has not moved.
    body->active = true;
    agent.sendEvent(AgentEvent::POST_UPDATE);
    EXPECT_EQ(agent.getPosition(), gmtl::Vec3d(0, 0, 0));
    agent.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(agent.getPosition(), gmtl::Vec3d(1, 2, 3));

    auto* bodiless = new RigidBodyComponent;
    // The agent remembers the rigid body component added last, so this one takes the place of the
    // first.
    agent.addComponent(bodiless);
    agent.sendEvent(AgentEvent::UPDATE); // a component without a body does nothing
    EXPECT_EQ(agent.getRigidBody(), bodiless);
    agent.removeComponent(bodiless);
    // The first component is still attached, but the agent does not fall back to it.
    EXPECT_EQ(agent.getRigidBody(), nullptr) << "the removed one was the remembered one";
    // Removing a component hands it back to the caller, who has to delete it.
    delete bodiless;
}

TEST(RigidBodyComponent, BodiesLeaveTheWorldBeforeTheyAreDeleted)
{
    // The world and the counter are declared before the agents and components, so they outlive
    // everything that may still reach them on destruction.
    FakeDynamicsWorld world;
    int deleted = 0;
    // The body is listed in the world and reports its deletion through the shared counter, which
    // goes from 1 to 2 to 3 over the test.
    auto makeBody = [&]
    {
        auto* body = new FakeDynamicsBody(&world);
        body->deletions = &deleted;
        world.addBody(body);
        return body;
    };
    AgentNode root("root");
    AgentNode* vehicle = root.addChild("vehicle");
    auto* component = new RigidBodyComponent;
    vehicle->addComponent(component);
    FakeDynamicsBody* first = makeBody();
    component->setBody(first);
    FakeDynamicsBody* second = makeBody();
    component->setBody(second);
    EXPECT_EQ(deleted, 1) << "replacing deletes the old body at once";
    EXPECT_EQ(world.bodies.count(first), 0u);
    // Deleting the old body without comparing first would leave the component holding a freed one.
    component->setBody(second); // the same body again is kept
    EXPECT_EQ(deleted, 1);

    // The mark is carried out by the UPDATE sent to the root. The agent goes together with its
    // component and the second body, so the vehicle pointer must not be used afterwards.
    vehicle->markForRemoval();
    root.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(world.bodies.empty()) << "no freed body is left in the world";

    // This body knows the world but was never added to it. Setting null must still delete it,
    // which brings the count to 3.
    auto* unlisted = new FakeDynamicsBody(&world);
    unlisted->deletions = &deleted;
    RigidBodyComponent loose;
    loose.setBody(unlisted);
    loose.setBody(nullptr);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(world.calls.back(), "removeBody") << "only bodies the world lists are removed from it";
}

// The destructor has to detach the component from its agent. Otherwise the agent would keep a
// dangling pointer and the UPDATE below would call into freed memory.
TEST(RigidBodyComponent, DeletedWhileAttachedLeavesItsAgentConsistent)
{
    AgentNode agent("a");
    auto* component = new RigidBodyComponent;
    agent.addComponent(component);
    delete component;
    EXPECT_EQ(agent.getRigidBody(), nullptr);
    agent.sendEvent(AgentEvent::UPDATE);
}

// The cone twist joint has no getter of its own here, so all three kind getters return null while
// getJoint still returns it.
TEST(JointComponent, KindGettersAnswerOnlyTheirKind)
{
    struct Case
    {
        const char* kind;
        quorvis::dynamics::DynamicsJoint* joint;
        bool d6, prismatic, revolute;
    };
    const Case cases[] = {
        {"none", nullptr, false, false, false},
        {"revolute", new FakeRevoluteJoint, false, false, true},
        {"prismatic", new FakePrismaticJoint, false, true, false},
        {"d6", new FakeD6Joint, true, false, false},
        {"cone twist", new FakeConeTwistJoint, false, false, false},
    };
    for (const Case& c : cases)
    {
        JointComponent component;
        // The component owns the joint from here on and deletes it at the end of the round, so a
        // row's pointer is valid only during its own round.
        component.setJoint(c.joint);
        EXPECT_EQ(component.getJoint(), c.joint) << c.kind;
        EXPECT_EQ(component.getD6Joint() != nullptr, c.d6) << c.kind;
        EXPECT_EQ(component.getPrismaticJoint() != nullptr, c.prismatic) << c.kind;
        EXPECT_EQ(component.getRevoluteJoint() != nullptr, c.revolute) << c.kind;
    }
}

TEST(JointComponent, ReplacedAndDestroyedJointsLeaveTheWorldFirst)
{
    FakeDynamicsWorld world;
    int deleted = 0;
    auto* first = new FakeRevoluteJoint;
    first->world = &world;
    first->deletions = &deleted;
    world.addJoint(first);
    auto* second = new FakeRevoluteJoint;
    second->world = &world;
    second->deletions = &deleted;
    world.addJoint(second);
    // The joint kinds derive virtually: convert while the joint still lives.
    quorvis::dynamics::DynamicsJoint* firstAsJoint = first;
    {
        // The inner block ends the component's life before the last checks. Replacing the joint
        // deletes the first, and the destructor then deletes the second.
        JointComponent component;
        component.setJoint(first);
        component.setJoint(second);
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(world.joints.count(firstAsJoint), 0u);
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(world.joints.empty());
}

TEST(GeometryComponent, HangsItsNodeOnlyWhileAttached)
{
    // The references held here keep both nodes alive when a component lets go of them, so the
    // pointers can still be compared.
    osg::ref_ptr<osg::Node> first = new osg::Geode;
    osg::ref_ptr<osg::Node> second = new osg::Geode;
    AgentNode agent("shape");
    osg::ref_ptr<osg::Transform> transform = agent.getOsgTransform();

    auto* component = new GeometryComponent;
    component->setOsgNode(first);
    // Without an agent the component only stores the node. It is hung when the component is added.
    EXPECT_EQ(transform->getNumChildren(), 0u);
    agent.addComponent(component);
    ASSERT_EQ(transform->getNumChildren(), 1u);
    EXPECT_EQ(transform->getChild(0), first.get());

    component->setOsgNode(second);
    ASSERT_EQ(transform->getNumChildren(), 1u);
    EXPECT_EQ(transform->getChild(0), second.get());
    component->setOsgNode(second); // the same node: removed and added again
    EXPECT_EQ(transform->getNumChildren(), 1u);
    component->setOsgNode(nullptr);
    EXPECT_EQ(transform->getNumChildren(), 0u);

    // The first component is still attached but holds no node, so the counts from here on come
    // from this one alone.
    auto* held = new GeometryComponent(first);
    agent.addComponent(held);
    agent.removeComponent(held);
    EXPECT_EQ(transform->getNumChildren(), 0u);
    agent.addComponent(held);
    delete held;
    EXPECT_EQ(transform->getNumChildren(), 0u) << "a component deleted while attached takes its node along";
}

// Adds and removes are kept in two queues, and at UPDATE all adds run before the removes, whatever
// order they were scheduled in. This lets callers ask for tree changes that take effect at one
// known point.
TEST(SceneGraphModifierComponent, AppliesQueuedAddsThenRemovesAtTheNextUpdate)
{
    AgentNode root("root");
    // The capture must exist before the component is added, since the message is logged at that
    // moment.
    LogCapture log;
    auto* modifier = new SceneGraphModifierComponent;
    root.addComponent(modifier);
    // The message is only informational. The component still gets its UPDATE, which the rest of
    // the test needs.
    EXPECT_EQ(log.messages("agent", LEVEL_INFO),
              std::vector<std::string>{
                  "Component SceneGraphModifierComponent does not implement getSupportedEvents."});

    AgentNode* parent = root.addChild("parent");
    auto* added = new AgentNode("added");
    auto* bounced = new AgentNode("bounced");
    AgentNode* leaving = parent->addChild("leaving");
    modifier->scheduleAddChild(parent, added);
    // The removal is scheduled before the add on purpose. Run in call order it would do nothing
    // and the agent would stay; with adds first it ends up without a parent.
    modifier->scheduleRemoveChild(parent, bounced);
    modifier->scheduleAddChild(parent, bounced);
    modifier->scheduleRemoveChild(parent, leaving);

    root.sendEvent(AgentEvent::POST_UPDATE);
    EXPECT_EQ(parent->getChildren().size(), 1u) << "nothing before UPDATE";
    root.sendEvent(AgentEvent::UPDATE);
    EXPECT_EQ(parent->getChildren(), std::list<AgentNode*>{added});
    EXPECT_EQ(bounced->getParent(), nullptr) << "added and removed in one update ends removed";
    EXPECT_EQ(leaving->getParent(), nullptr);
    // The lookup by name still finds the agent, so it is alive and belongs to the test, which
    // deletes it at the end.
    EXPECT_EQ(AgentNode::getAgentNode("leaving"), leaving) << "removed, not deleted";

    SceneGraphModifierComponent copy(*modifier);
    copy.scheduleAddChild(parent, leaving);
    // The add sits in the first copy, which is never updated. Only a queue that was copied along
    // lets this second copy carry it out. The earlier removal of the same agent is no longer
    // queued, or it would take the agent off again.
    SceneGraphModifierComponent copyOfQueue(copy);
    copyOfQueue.update();
    EXPECT_EQ(leaving->getParent(), parent) << "copies carry the queues";
    parent->removeChild(leaving);
    delete leaving;
    delete bounced;
}

class VisualModelComponentTest : public quorvis::agent::test::ModelWorldTest
{
protected:
    // The path is set by field name, as a document does it, and before initialize, which reads it.
    // The component must also be attached by then, because loaded bodies become children of its
    // agent. The agent owns the returned component.
    VisualModelComponent* attach(AgentNode& agent, const std::string& path)
    {
        auto* component = new VisualModelComponent;
        component->setValue("filePath", path.c_str());
        agent.addComponent(component);
        component->initialize();
        return component;
    }
};

TEST_F(VisualModelComponentTest, OnlyColladaPathsAskThePhysicsWorld)
{
    // Only the last extension counts, in any case of letters: m.dae.osg ends in osg, and plain dae
    // has no extension at all.
    const std::pair<const char*, bool> cases[] = {
        {"m.dae", true},      {"m.DAE", true},  {"dir.dae/m.Dae", true},
        {"m.dae.osg", false}, {"m.osg", false}, {"dae", false},
    };
    for (const auto& c : cases)
    {
        // The world is shared by all rows, so calls left from an earlier row would decide this
        // one.
        world.calls.clear();
        AgentNode agent("model");
        attach(agent, c.first);
        // The empty check comes first because front must not be called on an empty list.
        EXPECT_EQ(!world.calls.empty() && world.calls.front() == "loadModel", c.second) << c.first;
        EXPECT_EQ(loader.requested.back(), c.first) << "the model loader reads every kind";
        EXPECT_TRUE(agent.getChildren().empty()) << "a model the world has no bodies for adds no agents";
    }
}

TEST_F(VisualModelComponentTest, ColladaBodiesBecomeChildAgentsAndJointsComponents)
{
    // One revolute joint called J and two bodies. The joint becomes a component of the agent
    // itself, while each body becomes a child agent with its own rigid body component.
    world.models["excavator.dae"] =
        FakeModel{{{"J", quorvis::dynamics::DynamicsJointType::REVOLUTE}}, {"chassis", "arm"}};
    osg::ref_ptr<osg::Node> drawn = new osg::Group;
    loader.models["excavator.dae"] = drawn;
    AgentNode agent("excavator");
    // Only an agent away from the origin can show that its own transform is not used for loading:
    // the world must receive the identity, not a shift by 100.
    agent.setPosition(gmtl::Vec3d(100, 0, 0));
    VisualModelComponent* component = attach(agent, "excavator.dae");

    EXPECT_EQ(component->getModel(), drawn);
    std::ostringstream printed;
    component->printValues(printed);
    EXPECT_EQ(printed.str(), "filePath=excavator.dae,");
    EXPECT_EQ(world.loadedTransforms.at(0), gmtl::Matrix44d()) << "placed by the file, not the agent";
    std::vector<std::string> children;
    for (AgentNode* child : agent.getChildren())
    {
        children.push_back(child->getName());
        auto* rigidBody = dynamic_cast<RigidBodyComponent*>(child->getComponent("RigidBodyComponent"));
        ASSERT_NE(rigidBody, nullptr);
        ASSERT_NE(rigidBody->getBody(), nullptr);
        EXPECT_EQ(rigidBody->getBody()->getTargetName(), child->getName());
        EXPECT_EQ(child->getRigidBody(), rigidBody);
    }
    EXPECT_EQ(children, (std::vector<std::string>{"chassis", "arm"}));
    auto* joint = dynamic_cast<JointComponent*>(agent.getComponent("J"));
    ASSERT_NE(joint, nullptr);
    EXPECT_NE(joint->getRevoluteJoint(), nullptr);
    // The agent has no body of its own, so both come from its children: the query covers the whole
    // subtree.
    EXPECT_EQ(agent.getDynamicsBodies().size(), 2u);
    EXPECT_EQ(agent.getDynamicsJoints().size(), 1u);
    // A third child would be the loaded model. It is kept in the component for geometry components
    // to take parts from.
    EXPECT_EQ(agent.getOsgTransform()->getNumChildren(), 2u)
        << "only the child agents; the model is not hung";
}

// Four situations, four errors: no world, no agent, no loader, no file. None of them stops the
// program, and the model is still read when only the world is missing.
TEST_F(VisualModelComponentTest, MissingWorldLoaderOrFileIsLoggedAndSkipped)
{
    world.models["truck.dae"] = FakeModel{{}, {"body"}};
    loader.models["truck.dae"] = new osg::Group;
    LogCapture log;

    AgentNode::dynamicsWorld = nullptr;
    AgentNode withoutWorld("a");
    VisualModelComponent* shown = attach(withoutWorld, "truck.dae");
    EXPECT_TRUE(withoutWorld.getChildren().empty());
    EXPECT_NE(shown->getModel(), nullptr) << "the model is still read";

    // The world pointer is static and counts for all agents, so it has to be back before the next
    // step. Otherwise the missing agent could not be told from a missing world.
    AgentNode::dynamicsWorld = &world;
    VisualModelComponent detached;
    detached.setFilePath("truck.dae");
    detached.initialize();
    EXPECT_TRUE(world.calls.empty()) << "no agent to hang bodies on";

    VisualModelComponent::setModelLoader(nullptr);
    AgentNode withoutLoader("b");
    // The osg extension keeps the physics world out of this step, so the missing loader is the
    // only thing to report.
    EXPECT_EQ(attach(withoutLoader, "truck.osg")->getModel(), nullptr);

    VisualModelComponent::setModelLoader(&loader);
    AgentNode missing("c");
    EXPECT_EQ(attach(missing, "nowhere.osg")->getModel(), nullptr);

    EXPECT_EQ(log.messages("agent", LEVEL_ERROR).size(), 4u);
}

// Here the real loader reads a real file, so the OSG plugin for the osgt format must be available.
// The name coming back shows that the content was read, and a missing file gives null.
TEST(VisualModelComponentModelLoader, ReadsAFileThroughOsg)
{
    const std::string path = "visual_model_loader_test.osgt";
    osg::ref_ptr<osg::Group> written = new osg::Group;
    written->setName("boom");
    ASSERT_TRUE(osgDB::writeNodeFile(*written, path));
    VisualModelComponentModelLoader loader;
    osg::ref_ptr<osg::Node> read = loader.loadModel(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), "boom");
    EXPECT_EQ(loader.loadModel("no such model.osgt"), nullptr);
    std::remove(path.c_str());
}

} // namespace
