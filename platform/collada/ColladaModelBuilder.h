// Creates the rigid bodies and joints of a COLLADA physics file in a physics world.
#pragma once

#include "platform/gmtl/Matrix.h"

#include <string>
#include <vector>

namespace quorvis::dynamics
{
class DynamicsBody;
class DynamicsCollisionShape;
class DynamicsJoint;
class DynamicsWorld;
} // namespace quorvis::dynamics

namespace quorvis::dynamics_utils
{

struct ColladaScene;

/// load creates, through the world's factories, one body per placed rigid body (mass, shapes in file
/// order, friction and restitution) at its node's pose, and one joint per constraint, and adds each to the
/// world (bodies in group 1 colliding with all, joints with collisions between their bodies off when the
/// constraint lets them interpenetrate). Each body owns the collision shapes made for it and deletes them
/// with itself. The builder never deletes what it handed out: whoever takes the bodies and joints owns
/// them and removes them from the world (joints first) before deleting them.
class ColladaModelBuilder
{
public:
    /// world must outlive the builder. Bodies land at placement (world coordinates, rotation and
    /// translation) times their pose in the file.
    explicit ColladaModelBuilder(dynamics::DynamicsWorld* world,
                                 const gmtl::Matrix44d& placement = gmtl::Matrix44d());
    ~ColladaModelBuilder();
    ColladaModelBuilder(const ColladaModelBuilder&) = delete;
    ColladaModelBuilder& operator=(const ColladaModelBuilder&) = delete;

    /// Reads the file and builds its model, under the process-wide Collada loading lock (ColladaMutex). True
    /// when the file was read and everything was created; on any failure it logs why and leaves nothing of
    /// the model in the world, and the lists below are empty. Each load replaces the lists of the one before.
    bool load(const char* path);

    int getNumRigidBodies() const;
    /// The i-th body (0 <= i < getNumRigidBodies()), in the order of the file's physics scene.
    dynamics::DynamicsBody* getRigidBody(int i) const;
    /// The name of the visual node a body of the last load drives; empty for any other body.
    std::string getName(dynamics::DynamicsBody* body) const;
    int getNumConstraints() const;
    dynamics::DynamicsJoint* getConstraint(int i) const;
    const std::string& getConstraintName(int i) const;

private:
    bool build(const ColladaScene& scene);
    void clear();
    void discard();

    dynamics::DynamicsWorld* world; // not owned
    gmtl::Matrix44d placement;
    std::vector<dynamics::DynamicsBody*> bodies;
    std::vector<std::string> bodyNames;
    std::vector<dynamics::DynamicsJoint*> joints;
    std::vector<std::string> jointNames;
    std::size_t bodiesAdded = 0; // how many of bodies, and of joints, are in the world
    std::size_t jointsAdded = 0;
};

} // namespace quorvis::dynamics_utils
