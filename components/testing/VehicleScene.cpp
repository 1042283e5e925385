/*
 * Builds a physics world with flat ground, turns vehicle models into agents and steps it all frame
 * by frame. Both public constructors end in the private one, which publishes the world, connects
 * the router and lays the ground; buildVehicle then hangs vehicles under the root and runFrame
 * sends events around each physics step. The published world, the timer and the input are shared
 * by the whole process, so scenes that overlap must be destroyed in the reverse order of their
 * making.
 */
#include "components/testing/VehicleScene.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "platform/timer/Timer.h"
#include "sceneutils/FindNodeVisitor.h"

#include <gtest/gtest.h>

#include <osg/MatrixTransform>
#include <osgDB/ReadFile>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace quorvis
{
namespace components::testing
{
namespace
{

// 65 samples a side leave 64 gaps, so the 256 m ground has a sample every 4 m.
constexpr int groundSamples = 65;
constexpr float groundSize = 256.0f;

// Answers the first match that is a matrix transform and passes over other kinds of node found
// under the name; null when there is none.
osg::MatrixTransform* findTransform(osg::Node& model, const std::string& name)
{
    sceneutils::FindNodeVisitor finder(name);
    model.accept(finder);
    for (osg::Node* node : finder.getNodeList())
        if (auto* transform = dynamic_cast<osg::MatrixTransform*>(node))
            return transform;
    return nullptr;
}

// What the vehicle-agent plug-in does with each joint and body of the model.
class VehicleBuilder : public dynamics::DynamicsBodyFunctor
{
public:
    VehicleBuilder(agent::AgentNode& vehicle, osg::Node& model) : vehicle(vehicle), model(model) {}

    void handleJoint(dynamics::DynamicsJoint* joint) override
    {
        auto* component = new agent::JointComponent;
        component->setJoint(joint);
        // Controllers look for joints by name, such as "turretConstraint", so the component takes
        // over the joint's.
        component->setName(joint->name);
        vehicle.addComponent(component);
    }

    void handleBody(dynamics::DynamicsBody* body) override
    {
        auto* rigidBody = new agent::RigidBodyComponent;
        rigidBody->setBody(body);
        body->setEnableDeactivation(true);
        // Held by reference count, because the loop below removes the transform from its parents;
        // a plain pointer would dangle once the last of them let go.
        osg::ref_ptr<osg::MatrixTransform> transform = findTransform(model, body->getTargetName());
        if (!transform)
        {
            ADD_FAILURE() << "the model has no transform named " << body->getTargetName();
            transform = new osg::MatrixTransform;
        }
        // Each removal shortens the parent list, so the loop takes parent 0 until none is left.
        while (transform->getNumParents() > 0)
            transform->getParent(0)->removeChild(transform.get());
        auto* bodyAgent = new agent::AgentNode;
        bodyAgent->setOsgTransform(transform);
        bodyAgent->setName(transform->getName().empty() ? body->getTargetName() : transform->getName());
        vehicle.addChild(bodyAgent);
        bodyAgent->addComponent(rigidBody);
    }

private:
    agent::AgentNode& vehicle;
    osg::Node& model;
};

} // namespace

VehicleScene::VehicleScene(float groundFriction)
    : VehicleScene(
          std::unique_ptr<dynamics::DynamicsWorld>(dynamics_utils::DynamicsApiLoader::createDynamicsWorld(
              "quorvis_dynamics_bullet", 0.0f, 0.0f, 0.0f)),
          nullptr, groundFriction)
{
}

VehicleScene::VehicleScene(dynamics::DynamicsWorld& sharedWorld, float groundFriction)
    : VehicleScene(nullptr, &sharedWorld, groundFriction)
{
}

// Members initialise in the order of their declaration: ownedWorld before world reads it,
// previousWorld before the new world is published, and root before the router binds to it.
// Reordering them in the header would break this.
VehicleScene::VehicleScene(std::unique_ptr<dynamics::DynamicsWorld> madeWorld,
                           dynamics::DynamicsWorld* shared, float groundFriction)
    : ownedWorld(std::move(madeWorld)), world(shared ? shared : ownedWorld.get()),
      previousWorld(agent::AgentNode::dynamicsWorld), heights(groundSamples * groundSamples, 0.0f),
      root(std::make_unique<agent::AgentNode>("root")), router(*root)
{
    // Returns before anything is published, so the destructor has no world to restore.
    if (!world)
    {
        ADD_FAILURE() << "no physics world from quorvis_dynamics_bullet";
        return;
    }
    agent::AgentNode::dynamicsWorld = world;
    world->setCollisionHandler(&router);
    world->setDynamicsUpdateHandler(&router);

    ground = world->createHeightField();
    // Centred on the origin, from -128 to 128 in x and y. The samples live in a member declared
    // before the page, so they are still there when the page is destroyed.
    groundPage.reset(ground->addPage(nullptr, gmtl::Vec3d(-groundSize / 2, -groundSize / 2, 0.0),
                                     gmtl::Vec2f(groundSize, groundSize),
                                     gmtl::Vec2i(groundSamples, groundSamples), heights.data(), 0.0f, 0.0f));
    ground->asBody()->setFriction(groundFriction);
    world->addBody(ground->asBody(), dynamics::BODY_TYPE(2), dynamics::BODY_TYPE(0xffff));
    auto* groundBody = new agent::RigidBodyComponent;
    groundBody->setBody(ground->asBody());
    root->addChild("Terrain")->addComponent(groundBody);
    timer::Timer::instance()->reset();
}

// The page is deleted while the ground body still exists, since that body goes with the root. The
// router is a member and so is still alive while the agents leave the world. An owned world is
// destroyed last, after this body has run.
VehicleScene::~VehicleScene()
{
    if (ground)
        ground->deletePage(groundPage.get());
    groundPage.reset();
    // The agent "Terrain" takes the ground out of the world and deletes it.
    root.reset();
    if (!world)
        return;
    // A shared world lives on after the scene and must not keep pointers to the router.
    world->setCollisionHandler(nullptr);
    world->setDynamicsUpdateHandler(nullptr);
    agent::AgentNode::dynamicsWorld = previousWorld;
}

// Falls back to the current directory when the variable is not set. The slash at the end is
// needed, as buildVehicle appends the vehicle's name directly: "physics/" and "Excavator" become
// "physics/Excavator/Excavator.dae".
std::string VehicleScene::demoModelsFolder()
{
    const char* source = std::getenv("QUORVIS_SOURCE_DIR");
    return std::string(source ? source : ".") + "/assets/visualizers/models/physics/";
}

agent::AgentNode* VehicleScene::buildVehicle(const std::string& modelsFolder, const std::string& name,
                                             const gmtl::Matrix44d& placement)
{
    const std::string folder = modelsFolder + name + "/";
    const std::string modelPath = folder + name + ".dae";
    const osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    osg::ref_ptr<osg::Node> model = osgDB::readRefNodeFile(modelPath, options.get());
    if (!model || !world)
    {
        ADD_FAILURE() << "cannot read " << modelPath;
        return nullptr;
    }

    auto vehicle = std::make_unique<agent::AgentNode>("VehicleAgent");
    osg::Group* top = model->asGroup();
    // A model with a single top node, or whose second one is no transform, leaves the agent with
    // the transform it was made with.
    if (top && top->getNumChildren() > 1)
        if (osg::Transform* transform = top->getChild(1)->asTransform())
            vehicle->setOsgTransform(transform);

    VehicleBuilder builder(*vehicle, *model);
    // Bodies and joints must have become agents and components before the agent file is applied,
    // because the file sets fields on components by name.
    world->loadModel(modelPath, placement, &builder);

    std::ifstream agentFile(folder + "agent.xml");
    vehicle->modifyWithXml(agentFile);
    // Until this point the unique_ptr would delete a half-built vehicle; from here the root owns
    // it.
    return root->addChild(vehicle.release());
}

void VehicleScene::runFrame(float seconds)
{
    timer::Timer* timer = timer::Timer::instance();
    // The timer moves first, so every event of the frame reads the same new time.
    timer->setFixedStep(seconds);
    timer->tick();
    root->sendEvent(agent::AgentEvent::PRE_PHYSICS_UPDATE);
    if (world)
        world->stepSimulation(seconds);
    root->sendEvent(agent::AgentEvent::POST_PHYSICS_UPDATE);
    root->sendEvent(agent::AgentEvent::UPDATE);
    root->sendEvent(agent::AgentEvent::POST_UPDATE);
    // Comes last, so that all events of the frame see the same key presses.
    agent::Input::instance()->update();
}

void VehicleScene::run(float seconds)
{
    // Rounds to whole frames: 0.1 s runs 6, and 0.99 s runs 59 (59.4 rounded). Truncating could
    // lose a frame when the product falls just below a whole number.
    for (int i = 0; i < int(std::lround(seconds * 60.0f)); ++i)
        runFrame(1.0f / 60.0f);
}

} // namespace components::testing
} // namespace quorvis
