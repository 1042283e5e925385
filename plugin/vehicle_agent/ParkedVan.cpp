// The van parked beside the start: a fixed obstacle of two boxes with its drawing.
#include "agent/AgentNode.h"
#include "agent/GeometryComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsWorld.h"
#include "dynamics/Geom.h"
#include "logging/Logger.h"
#include "platform/gmtl/Generate.h"
#include "platform/pelm/PELMModelLoader.h"
#include "plugin/vehicle_agent/VehicleBuilder.h"

#include <cmath>

QUORVIS_LOG_CATEGORY(vanLog, "vehicle.agent");

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{

const std::string VehicleBuilder::vanModel = "assets/visualizers/models/vesk/VAN - WHITE/van_white.osgb";

namespace
{

// The body's collision group: a parked obstacle, apart from terrain (2) and dropped models (1).
constexpr short vanGroup = 8;

// Shapes are given by half sizes and a centre in the body's own frame, so one body can carry
// several boxes at different offsets. Half extents of (1.0, 2.25, 1.0) make a box 2 wide, 4.5 long
// and 2 high.
void addBox(dynamics::DynamicsWorld& world, dynamics::DynamicsBody& body, const gmtl::Vec3f& halfExtents,
            const gmtl::Vec3f& centre)
{
    gmtl::Matrix44f local;
    gmtl::setTrans(local, centre);
    body.addOwnedShape(local, world.createCollisionShape(dynamics::BoxGeom(halfExtents)));
}

// A component of that class on the agent, or an ERROR naming what is missing.
agent::Component* addByClass(agent::AgentNode& agent, const std::string& className)
{
    // Null here means the class name was not known; the caller goes on, so one absent library
    // costs the van a single feature and not the whole obstacle.
    agent::Component* component = agent.addComponent(className);
    if (!component)
        QUORVIS_LOG(vanLog, LEVEL_ERROR,
                    "No component class " << className
                                          << " (is its library loaded?): the van goes without it");
    return component;
}

} // namespace

agent::AgentNode* VehicleBuilder::buildVan()
{
    pelm::PELMModelLoader loader;
    osg::ref_ptr<osg::Node> van = loader.loadModel(vanModel, true, true, nullptr, true, false);

    auto* outer = new agent::AgentNode;
    agent::AgentNode* inner = outer->addChild("");
    addByClass(*inner, "EnsureHeightFieldAroundRigidBody");
    addByClass(*inner, "DISCollisionComponent");

    const gmtl::Vec3d position(-33.0, -30.0, 0.2);
    // A quaternion takes half the turn: -22.5 degrees about Z needs the sine and cosine of -11.25
    // degrees, about -0.195 and 0.981.
    const double halfTurn = -11.25 * M_PI / 180.0;
    const gmtl::Quatd rotation(0.0, 0.0, std::sin(halfTurn), std::cos(halfTurn));
    dynamics::DynamicsBody* body = world.createBody(0.0f, gmtl::Matrix44d());
    // The two boxes meet at y = 1.1: this one spans y -3.4 to 1.1 and z 0.125 to 2.125, the lower
    // one below it in the code y 1.1 to 2.4 and z 0 to 1.5.
    addBox(world, *body, gmtl::Vec3f(1.0f, 2.25f, 1.0f), gmtl::Vec3f(0.0f, -1.15f, 1.125f));
    addBox(world, *body, gmtl::Vec3f(1.0f, 0.65f, 0.75f), gmtl::Vec3f(0.0f, 1.75f, 0.75f));
    // The mask -1 has every bit set, so the van's side of the filter excludes no collision group.
    world.addBody(body, vanGroup, short(-1));
    body->setPosition(gmtl::Point3d(position[0], position[1], position[2]));
    body->setRotation(rotation);

    inner->setName("Van");
    if (van)
    {
        auto* geometry = new agent::GeometryComponent(van);
        geometry->setName("GeometryComponent");
        inner->addComponent(geometry);
    }
    else
        QUORVIS_LOG(vanLog, LEVEL_ERROR,
                    "Cannot read the van model " << vanModel << ": the van is not drawn");
    // The cast also gives null when the component was not created. The body then has no component
    // to hold it, so it is taken out of the world first and deleted after that.
    if (auto* rigidBody = dynamic_cast<agent::RigidBodyComponent*>(addByClass(*inner, "RigidBodyComponent")))
        rigidBody->setBody(body);
    else
    {
        world.removeBody(body);
        world.deleteBody(body);
    }

    // The outer agent gets the same position and rotation as the body, so drawing and obstacle
    // coincide; the inner agent carries the name and the components.
    outer->setPosition(position);
    outer->setRotation(rotation);
    root.addChild(outer);
    return outer;
}

} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
