/*
 * Reads the file named by filePath up to twice during initialize: a Collada path goes to the
 * physics world first, and whatever the extension, the path then goes to the installed model
 * loader. In the physics pass the world calls back into an adapter, which hangs what it receives
 * on the agent tree. That pass needs this component to be attached to an agent already and
 * AgentNode::dynamicsWorld to be set. The loader is static, so one installed before the first
 * initialize serves all instances.
 */
#include "agent/VisualModelComponent.h"

#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/PhysicsObjects.h"
#include "agent/RigidBodyComponent.h"
#include "agent/VisualModelComponentModelLoader.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/Logger.h"

#include <osgDB/FileNameUtils>

QUORVIS_LOG_CATEGORY(agentLog, "agent");

namespace quorvis
{
namespace agent
{

QUORVIS_DEFINE_COMPONENT_FIELDS(VisualModelComponent, Component)
QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(VisualModelComponent);

VisualModelComponentModelLoader* VisualModelComponent::modelLoader = nullptr;

namespace
{

// Turns the bodies and joints of a Collada model into child agents and joint components of `agent`.
class ComponentAdder final : public dynamics::DynamicsBodyFunctor
{
public:
    explicit ComponentAdder(AgentNode* agent) : agent(agent) {}

    // The component takes the joint's name, so getComponent on the agent can find it by that name.
    void handleJoint(dynamics::DynamicsJoint* joint) override
    {
        auto* component = new JointComponent;
        component->setJoint(joint);
        agent->addComponent(component);
        component->setName(joint->name);
    }

    // Adds a fresh child for each body, so two bodies with equal target names give two children of
    // that name.
    void handleBody(dynamics::DynamicsBody* body) override
    {
        AgentNode* child = agent->addChild(std::string());
        child->setName(body->getTargetName());
        // The cast turns a missing component and one of another type alike into null.
        auto* rigidBody = dynamic_cast<RigidBodyComponent*>(
            child->getOrAddComponent("RigidBodyComponent", "RigidBodyComponent"));
        if (!rigidBody)
        {
            QUORVIS_LOG(agentLog, LEVEL_ERROR,
                        "No rigid-body component for body " << body->getTargetName()
                                                            << "; the body is dropped");
            // No component has taken the body at this point, so it is destroyed here; the named
            // child stays.
            destroyBody(body);
            return;
        }
        rigidBody->setBody(body);
    }

private:
    AgentNode* agent;
};

} // namespace

VisualModelComponent::VisualModelComponent()
{
    setName("VisualModelComponent");
}

VisualModelComponent::~VisualModelComponent() = default;

void VisualModelComponent::initAccessors(VisualModelComponent*)
{
    _accessors = new AccessorMap;
    addField(*_accessors, "filePath", &VisualModelComponent::filePath);
}

bool VisualModelComponent::getSupportedEvents(std::list<AgentEvent>&)
{
    return true;
}

void VisualModelComponent::setFilePath(std::string path)
{
    filePath = std::move(path);
}

void VisualModelComponent::setModelLoader(VisualModelComponentModelLoader* loader)
{
    modelLoader = loader;
}

void VisualModelComponent::loadPhysics()
{
    if (!AgentNode::dynamicsWorld)
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR, "No physics world for the bodies of " << filePath << "; skipped");
        return;
    }
    // The adder uses the agent unchecked, so this test must come first.
    if (!getAgentNode())
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR,
                    "VisualModelComponent of " << filePath << " is on no agent; its bodies are skipped");
        return;
    }
    ComponentAdder adder(getAgentNode());
    // An identity start matrix adds no offset to the placement in the file.
    gmtl::Matrix44d identity;
    AgentNode::dynamicsWorld->loadModel(filePath, identity, &adder);
}

Component* VisualModelComponent::initialize()
{
    // "Digger.DAE" gives "dae" and matches; "digger.dae.osgb" gives "osgb" and skips physics.
    if (osgDB::getLowerCaseFileExtension(filePath) == "dae")
        loadPhysics();
    if (!modelLoader)
    {
        QUORVIS_LOG(agentLog, LEVEL_ERROR, "No model loader installed; " << filePath << " is not loaded");
        // Drops a model kept from an earlier initialize.
        model = nullptr;
        return this;
    }
    model = modelLoader->loadModel(filePath);
    if (!model)
        QUORVIS_LOG(agentLog, LEVEL_ERROR, "Could not load model " << filePath);
    return this;
}

} // namespace agent
} // namespace quorvis
