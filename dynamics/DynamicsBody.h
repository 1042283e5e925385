// A rigid body of the physics world.
#pragma once

#include "dynamics/Types.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Point.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/Vec.h"

#include <string>
#include <vector>

namespace quorvis::dynamics
{

class DynamicsCollisionShape;
class DynamicsUserData;
class DynamicsWorld;

/// Made by a DynamicsWorld factory and owned by whoever made it; it must leave the world (removeBody)
/// before it is deleted. Velocities, forces and impulses are world-local floats in world orientation.
class DynamicsBody
{
public:
    virtual ~DynamicsBody() = default;

    /// The name of the scene node the body drives.
    virtual void setTargetName(const std::string& name) = 0;
    virtual const std::string& getTargetName() const = 0;
    virtual DynamicsWorld* getDynamicsWorld() = 0;
    /// Not owned by the body.
    virtual void setUserData(DynamicsUserData* userData) = 0;
    virtual DynamicsUserData* getUserData() = 0;
    /// The body's transform in world coordinates.
    virtual void getTransform(gmtl::Matrix44d& out) = 0;
    /// Places the body at a world transform (rotation and translation).
    virtual void setTransform(gmtl::Matrix44d& transform) = 0;
    /// Uniform scale of the body's collision shape.
    virtual void scale(float factor) = 0;
    virtual void setVelocity(const gmtl::Vec3f& velocity) = 0;
    virtual gmtl::Vec3f getVelocity() = 0;
    virtual void setAngularVelocity(const gmtl::Vec3f& velocity) = 0;
    virtual gmtl::Vec3f getAngularVelocity() = 0;
    /// Moves the body to a world position, keeping its rotation.
    virtual void setPosition(const gmtl::Point3d& position) = 0;
    /// Turns the body, keeping its position.
    virtual void setRotation(const gmtl::Quatd& rotation) = 0;
    virtual void setRotation(const gmtl::Quatf& rotation) = 0;
    virtual void setFriction(float friction) = 0;
    virtual float getFriction() const = 0;
    virtual void setRestitution(float restitution) = 0;
    virtual float getRestitution() const = 0;
    virtual void setDamping(float linear, float angular) = 0;
    virtual float getLinearDamping() const = 0;
    virtual float getAngularDamping() const = 0;
    virtual void setAdditionalDamping(float linearFactor, float angularFactor, float linearThreshold,
                                      float angularThreshold) = 0;
    virtual void clearForces() = 0;
    /// relativePosition is relative to the body's centre, in world orientation.
    virtual void applyImpulse(const gmtl::Vec3f& impulse, const gmtl::Vec3f& relativePosition) = 0;
    virtual void applyCentralImpulse(const gmtl::Vec3f& impulse) = 0;
    /// relativePosition is relative to the body's centre, in world orientation.
    virtual void applyForce(const gmtl::Vec3f& force, const gmtl::Vec3f& relativePosition) = 0;
    virtual void applyCentralForce(const gmtl::Vec3f& force) = 0;
    /// The body's own gravity.
    virtual gmtl::Vec3f getGravity() = 0;
    virtual void setGravity(const gmtl::Vec3f& gravity) = 0;
    virtual void setUseAdditionalDamping(bool use) = 0;
    /// false keeps the body from ever falling asleep.
    virtual void setEnableDeactivation(bool enable) = 0;
    virtual bool isActive() = 0;
    /// Wakes the body.
    virtual void activate() = 0;
    /// The body must have a shape.
    virtual void setMass(float mass) = 0;
    /// 0 for a static body.
    virtual float getMass() const = 0;
    virtual float getInvMass() const = 0;
    /// The collision group; the six type and mask operations need the body to be in a world.
    virtual BODY_TYPE getBodyType() const = 0;
    virtual void setBodyType(BODY_TYPE type) = 0;
    virtual BODY_TYPE getCollisionFilterMask() = 0;
    virtual void setCollisionFilterMask(BODY_TYPE mask) = 0;
    virtual void addCollidableBodyType(BODY_TYPE type) = 0;
    virtual void removeCollidableBodyType(BODY_TYPE type) = 0;
    virtual void updateAabb() = 0;
    /// Adds a shape at a transform in the body frame; the shape is not owned and must outlive the body.
    virtual void addShape(const gmtl::Matrix44f& localTransform, DynamicsCollisionShape* shape) = 0;
    virtual void removeShape(DynamicsCollisionShape* shape) = 0;
    virtual int getShapeCount() = 0;
    /// The shapes in order with their transforms in the body frame: appended to the vectors for a body of
    /// a single shape, replacing their contents for a body of several.
    virtual void getShapes(std::vector<gmtl::Matrix44f>& transforms,
                           std::vector<DynamicsCollisionShape*>& shapes) = 0;
    /// Adds a shape made for this body alone, as addShape does, and takes it over: the body deletes it
    /// with itself (also a shape it refuses). Shapes shared between bodies go through addShape.
    virtual void addOwnedShape(const gmtl::Matrix44f& localTransform, DynamicsCollisionShape* shape) = 0;
};

} // namespace quorvis::dynamics
