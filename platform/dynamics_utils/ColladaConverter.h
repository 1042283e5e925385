// Builds the rigid bodies and constraints of a Collada physics model through a physics world.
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

/// Reads the COLLADA 1.4.1 physics subset: the physics scene's rigid-body instances bound to visual nodes
/// (placed where the node is), their mass and box, sphere, cylinder, capsule (as a hull) and convex-mesh
/// shapes in document order, and the rigid constraints between them. A constraint whose linear axes are
/// locked and which has one free angle becomes a revolute joint about that axis, one with only a free
/// linear axis a prismatic joint along it, one with springs a spring joint, any other a six-degree-of-freedom
/// joint. The bodies and joints it makes are handed out (getRigidBody, getConstraint) and owned by whoever
/// takes them; nothing is added to the world. The collision shapes are kept by this library for the life of
/// the process, since bodies may outlive every converter.
class ColladaConverter
{
public:
    explicit ColladaConverter(dynamics::DynamicsWorld* world);
    virtual ~ColladaConverter();

    ColladaConverter(const ColladaConverter&) = delete;
    ColladaConverter& operator=(const ColladaConverter&) = delete;

    /// Reads the file and makes its bodies and joints; false, with an error naming the file and the element,
    /// when it cannot be read, is not COLLADA or holds an unusable physics element; nothing is then made.
    /// A file without a physics scene loads with no bodies.
    virtual bool load(const char* path);

    int getNumRigidBodies() const;
    dynamics::DynamicsBody* getRigidBody(int index) const;
    /// The name of the scene node a body drives; empty for a body not made by this converter.
    std::string getName(dynamics::DynamicsBody* body) const;
    int getNumConstraints() const;
    dynamics::DynamicsJoint* getConstraint(int index) const;
    const std::string& getConstraintName(int index) const;

protected:
    /// Where the model is placed in the world; the identity here.
    virtual gmtl::Matrix44d getPlacement() const;

    dynamics::DynamicsWorld* world;
    std::vector<std::pair<dynamics::DynamicsBody*, std::string>> bodies;
    std::vector<std::pair<dynamics::DynamicsJoint*, std::string>> constraints;
};

} // namespace quorvis::dynamics_utils
