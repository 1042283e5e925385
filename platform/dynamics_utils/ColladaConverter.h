// Builds the rigid bodies and constraints of a Collada physics model through a physics world.
#pragma once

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

/// The bodies and joints it makes are handed out (getRigidBody, getConstraint) and owned by whoever takes
/// them; the collision shapes stay owned by the converter's model and live as long as the bodies may (they
/// are released at process end). The converter's lifetime is only that of one load.
class ColladaConverter
{
public:
    explicit ColladaConverter(dynamics::DynamicsWorld* world);
    virtual ~ColladaConverter();

    ColladaConverter(const ColladaConverter&) = delete;
    ColladaConverter& operator=(const ColladaConverter&) = delete;

    /// Reads the file; false (with an error logged) when it cannot be read or is not a physics model.
    virtual bool load(const char* path);

    int getNumRigidBodies() const;
    dynamics::DynamicsBody* getRigidBody(int index) const;
    /// The name of the scene node a body drives; empty for a body not made by this converter.
    std::string getName(dynamics::DynamicsBody* body) const;
    int getNumConstraints() const;
    dynamics::DynamicsJoint* getConstraint(int index) const;
    const std::string& getConstraintName(int index) const;

protected:
    dynamics::DynamicsWorld* world;
    std::vector<std::pair<dynamics::DynamicsBody*, std::string>> bodies;
    std::vector<std::pair<dynamics::DynamicsJoint*, std::string>> constraints;
};

} // namespace quorvis::dynamics_utils
