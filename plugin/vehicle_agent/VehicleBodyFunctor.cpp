/*
 * Splits a loaded vehicle into agents while the physics world hands over its joints and bodies one
 * by one. Joints become components of the vehicle agent itself; bodies become child agents that
 * take their drawing out of the shared model. The names gathered on the way are read by the
 * builder afterwards, to protect those nodes from batch optimisation.
 */
#include "plugin/vehicle_agent/VehicleBodyFunctor.h"
#include "agent/AgentNode.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsJoint.h"
#include "logging/Logger.h"
#include "sceneutils/FindNodeVisitor.h"

#include <osg/MatrixTransform>

QUORVIS_LOG_CATEGORY(functorLog, "vehicle.agent");

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{

namespace
{

// Other kinds of node may bear the same name, so the search passes over them and takes the first
// matrix transform, or answers null.
osg::MatrixTransform* findTransform(osg::Node& model, const std::string& name)
{
    sceneutils::FindNodeVisitor finder(name);
    model.accept(finder);
    for (osg::Node* node : finder.getNodeList())
        if (auto* transform = dynamic_cast<osg::MatrixTransform*>(node))
            return transform;
    return nullptr;
}

} // namespace

VehicleBodyFunctor::VehicleBodyFunctor(agent::AgentNode& vehicle, osg::ref_ptr<osg::Node> model,
                                       std::string modelPath)
    : vehicle(vehicle), model(std::move(model)), modelPath(std::move(modelPath))
{
}

void VehicleBodyFunctor::handleJoint(dynamics::DynamicsJoint* joint)
{
    auto* component = new agent::JointComponent;
    component->setJoint(joint);
    QUORVIS_LOG(functorLog, LEVEL_INFO, "Adding JointComponent " << joint->name);
    component->setName(joint->name);
    names.insert(joint->name);
    vehicle.addComponent(component);
}

void VehicleBodyFunctor::handleBody(dynamics::DynamicsBody* body)
{
    auto* rigidBody = new agent::RigidBodyComponent;
    rigidBody->setBody(body);
    body->setEnableDeactivation(true);
    const std::string& name = body->getTargetName();
    names.insert(name);

    // The counted reference keeps the transform alive while it is detached below; without it,
    // removal from the last parent could delete it.
    osg::ref_ptr<osg::MatrixTransform> transform = model ? findTransform(*model, name) : nullptr;
    if (transform)
    {
        // A node can have several parents, and each removal shortens the list, so index 0 is taken
        // until none is left. Otherwise the part would also stay under the old model.
        while (transform->getNumParents() > 0)
            transform->getParent(0)->removeChild(transform.get());
    }
    else
    {
        QUORVIS_LOG(functorLog, LEVEL_ERROR,
                    "The vehicle model " << modelPath << " has no transform named " << name
                                         << " for its body: the body is not drawn");
        transform = new osg::MatrixTransform;
        transform->setName(name);
    }
    auto* bodyAgent = new agent::AgentNode;
    // The agent adopts the transform before taking its name from it, so found and substitute
    // transforms are named the same way.
    bodyAgent->setOsgTransform(transform);
    bodyAgent->setName(transform->getName());
    QUORVIS_LOG(functorLog, LEVEL_INFO, "Adding dynamics body for " << bodyAgent->getName());
    vehicle.addChild(bodyAgent);
    bodyAgent->addComponent(rigidBody);
}

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
