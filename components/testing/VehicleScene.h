// Test scene for vehicle components: a physics world loaded by name, flat ground, agents built from the demo
// vehicles' models and agent files, and the frame loop.
#pragma once

#include "components/testing/PhysicsEventRouter.h"
#include "platform/gmtl/Matrix.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace agent
{
class AgentNode;
}
namespace dynamics
{
class DynamicsCollisionShape;
class DynamicsHeightFieldBody;
class DynamicsWorld;
} // namespace dynamics

namespace components::testing
{

// The world comes from the physics library "quorvis_dynamics_bullet" (check getWorld() before use), or is
// one made elsewhere; it is published as agent::AgentNode::dynamicsWorld while the scene lives, the world
// published before coming back after it. The root agent owns what is built under it and is torn down before
// the world. Frames tick the frame timer at a fixed step.
class VehicleScene
{
public:
    // The ground: a flat 256 m square height field with its top at z = 0, of that friction, held by the
    // root's child agent "Terrain" as the terrain's pages are (body type 2), so that contacts with it name an
    // agent.
    explicit VehicleScene(float groundFriction = 0.8f);
    // The same scene in a world it does not own, such as the terrain manager's, whose other bodies (the
    // terrain's clumps, say) then share the steps with the vehicles.
    explicit VehicleScene(dynamics::DynamicsWorld& sharedWorld, float groundFriction = 0.8f);
    ~VehicleScene();

    VehicleScene(const VehicleScene&) = delete;
    VehicleScene& operator=(const VehicleScene&) = delete;

    dynamics::DynamicsWorld* getWorld() { return world; }
    agent::AgentNode& getRoot() { return *root; }

    // Builds the vehicle `name` of the folder `modelsFolder` (holding <name>/<name>.dae and <name>/agent.xml)
    // as the vehicle-agent plug-in does, without preparing it for drawing: the agent "VehicleAgent" takes the
    // model's second top node as its transform, the model's bodies and joints are loaded at `placement`, each
    // body gets an agent of its node's name (that node as its transform) with a rigid-body component, each
    // joint a joint component of its name on the vehicle agent; then the agent file is applied and the agent
    // added under the root. Null, with a test failure, when the model cannot be read.
    agent::AgentNode* buildVehicle(const std::string& modelsFolder, const std::string& name,
                                   const gmtl::Matrix44d& placement);
    // The folder of the demo vehicles in the source tree.
    static std::string demoModelsFolder();

    // One frame: the timer ticks by `seconds`, the root gets PRE_PHYSICS_UPDATE, the world steps by
    // `seconds` (substep events and contacts reach the agents), then POST_PHYSICS_UPDATE, UPDATE and
    // POST_UPDATE; agent::Input::update() ends it.
    void runFrame(float seconds = 1.0f / 60.0f);
    // Frames of 1/60 s for `seconds`.
    void run(float seconds);

private:
    VehicleScene(std::unique_ptr<dynamics::DynamicsWorld> madeWorld, dynamics::DynamicsWorld* world,
                 float groundFriction);

    std::unique_ptr<dynamics::DynamicsWorld> ownedWorld; // null for a shared world
    dynamics::DynamicsWorld* world;
    dynamics::DynamicsWorld* previousWorld;
    std::vector<float> heights;
    dynamics::DynamicsHeightFieldBody* ground = nullptr; // owned by the rigid body of the agent "Terrain"
    std::unique_ptr<dynamics::DynamicsCollisionShape> groundPage;
    std::unique_ptr<agent::AgentNode> root;
    PhysicsEventRouter router;
};

} // namespace components::testing
} // namespace quorvis
