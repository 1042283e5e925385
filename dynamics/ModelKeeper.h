// Keeps a model that was loaded without a receiver until the world that loaded it goes.
#pragma once

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"

#include <memory>
#include <vector>

namespace quorvis::dynamics
{

/// A world's receiver for loadModel calls that name none: it owns what it is handed and, when it is
/// destroyed, takes the joints and then the bodies out of the world and deletes them (the bodies take
/// their own shapes). A world destroys its keeper first, while everything is still registered.
class ModelKeeper : public DynamicsBodyFunctor
{
public:
    explicit ModelKeeper(DynamicsWorld& world) : world(world) {}
    ~ModelKeeper()
    {
        for (std::unique_ptr<DynamicsJoint>& joint : joints)
            world.removeJoint(joint.get());
        joints.clear();
        for (std::unique_ptr<DynamicsBody>& body : bodies)
            world.removeBody(body.get());
        bodies.clear();
    }
    ModelKeeper(const ModelKeeper&) = delete;
    ModelKeeper& operator=(const ModelKeeper&) = delete;

    void handleJoint(DynamicsJoint* joint) override { joints.emplace_back(joint); }
    void handleBody(DynamicsBody* body) override { bodies.emplace_back(body); }

private:
    DynamicsWorld& world;
    std::vector<std::unique_ptr<DynamicsJoint>> joints;
    std::vector<std::unique_ptr<DynamicsBody>> bodies;
};

} // namespace quorvis::dynamics
