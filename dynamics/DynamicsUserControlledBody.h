// Pulls an existing body towards a target pose, for direct manipulation.
#pragma once

#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Vec.h"

namespace quorvis::dynamics
{

/// Made by DynamicsWorld::createUserControlledBody; it stays in effect for the life of the world, which
/// releases it.
class DynamicsUserControlledBody
{
public:
    /// The world pose the body is pulled to.
    virtual void setTargetTransform(const gmtl::Matrix44d& transform) = 0;
    virtual void setTargetLinearVelocity(const gmtl::Vec3f& velocity) = 0;
    virtual void setTargetAngularVelocity(const gmtl::Vec3f& velocity) = 0;
    virtual void setLinearMotorForce(const gmtl::Vec3f& force) = 0;
    virtual void setAngularMotorForce(const gmtl::Vec3f& force) = 0;
    virtual void setErp(float erp) = 0;
    virtual void setCfm(float cfm) = 0;
    /// Force and torque that held the body in the last solve.
    virtual gmtl::Vec3f getAppliedForce() const = 0;
    virtual gmtl::Vec3f getAppliedTorque() const = 0;

protected:
    ~DynamicsUserControlledBody() = default;
};

} // namespace quorvis::dynamics
