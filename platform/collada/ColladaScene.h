// What a COLLADA physics file places: rigid bodies on visual nodes and the constraints between them.
#pragma once

#include "dynamics/Geom.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Vec.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvis::dynamics_utils
{

/// One collision shape of a body: its geometry and its pose in the body frame.
struct ColladaShape
{
    std::shared_ptr<dynamics::Geom> geometry;
    /// The identity (state IDENTITY) when the file gives no transform for the shape.
    gmtl::Matrix44f transform;
};

/// A rigid body placed on a visual node. The body frame is the node's world frame in the file.
struct ColladaBody
{
    /// The visual node's name (its id when it has none): the scene node the body drives.
    std::string name;
    /// Kilograms; 0 for a static body.
    float mass = 0.0f;
    bool hasFriction = false;
    float friction = 0.0f;
    bool hasRestitution = false;
    float restitution = 0.0f;
    /// In file order, which is the order the bodies' users rely on.
    std::vector<ColladaShape> shapes;
    /// The node's world transform in the file's coordinates (rotation and translation only).
    gmtl::Matrix44d transform;
};

/// A constraint between two placed bodies, with the limits of its six degrees of freedom in the
/// constraint frame (X, Y, Z). An axis with lower and upper 0 is locked; lower above upper means free.
struct ColladaConstraint
{
    std::string name;
    /// Indices into ColladaScene::bodies: A holds the reference frame.
    std::size_t bodyA = 0;
    std::size_t bodyB = 0;
    /// The constraint frame relative to each body.
    gmtl::Matrix44f frameA;
    gmtl::Matrix44f frameB;
    /// Metres.
    gmtl::Vec3f linearLower, linearUpper;
    /// Radians.
    gmtl::Vec3f angularLower, angularUpper;
    /// True when the two bodies may pass through each other (no collisions between them).
    bool interpenetrate = false;
    /// A spring acts when its stiffness is above 0; angular target in radians.
    float linearStiffness = 0.0f, linearDamping = 0.0f, linearTarget = 0.0f;
    float angularStiffness = 0.0f, angularDamping = 0.0f, angularTarget = 0.0f;
    /// The strength of a hinge's drive: its motor's maximum impulse per physics substep (N m s), from the
    /// element "max_motor_impulse" of the constraint's technique of profile "quorvis"; 0 for no drive.
    float motorImpulse = 0.0f;
};

struct ColladaScene
{
    std::vector<ColladaBody> bodies;
    std::vector<ColladaConstraint> constraints;
};

} // namespace quorvis::dynamics_utils
