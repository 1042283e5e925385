// Pulls a body towards a target pose through a stiff six-degree-of-freedom constraint to the fixed world.
#pragma once

#include "dynamics/DynamicsUserControlledBody.h"

#include <memory>

class btGeneric6DofConstraint;
class btJointFeedback;
class btRigidBody;

namespace quorvis::dynamics_bullet
{

class BulletDynamicsBody;

/// Made and owned by the world: it acts from construction until the world or the controlled body goes.
class BulletDynamicsUserControlledBody : public dynamics::DynamicsUserControlledBody
{
public:
    explicit BulletDynamicsUserControlledBody(BulletDynamicsBody* body);
    /// Takes the constraint out of the Bullet world.
    ~BulletDynamicsUserControlledBody();

    BulletDynamicsUserControlledBody(const BulletDynamicsUserControlledBody&) = delete;
    BulletDynamicsUserControlledBody& operator=(const BulletDynamicsUserControlledBody&) = delete;

    void setTargetTransform(const gmtl::Matrix44d& transform) override;
    void setTargetLinearVelocity(const gmtl::Vec3f& velocity) override;
    void setTargetAngularVelocity(const gmtl::Vec3f& velocity) override;
    void setLinearMotorForce(const gmtl::Vec3f& force) override;
    void setAngularMotorForce(const gmtl::Vec3f& force) override;
    void setErp(float erp) override;
    void setCfm(float cfm) override;
    gmtl::Vec3f getAppliedForce() const override;
    gmtl::Vec3f getAppliedTorque() const override;

    bool controls(const btRigidBody* rigidBody) const;
    btGeneric6DofConstraint* getConstraint() const { return constraint.get(); }

private:
    BulletDynamicsBody* body;
    std::unique_ptr<btGeneric6DofConstraint> constraint;
    std::unique_ptr<btJointFeedback> feedback;
};

} // namespace quorvis::dynamics_bullet
