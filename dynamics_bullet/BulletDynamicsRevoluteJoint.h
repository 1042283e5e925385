// A revolute joint on Bullet's hinge, turning about the X axis of the frames it was made with.
#pragma once

#include "dynamics/DynamicsRevoluteJoint.h"
#include "dynamics_bullet/BulletDynamicsJoint.h"

class btHingeConstraint;

namespace quorvis::dynamics_bullet
{

/// The motor's maximum force is Bullet's impulse per substep.
class BulletDynamicsRevoluteJoint : public dynamics::DynamicsRevoluteJoint, public BulletDynamicsJoint
{
public:
    BulletDynamicsRevoluteJoint(btHingeConstraint* constraint, BulletDynamicsWorld* world);

    dynamics::DynamicsJointType::Enum getJointType() override;

    void setTargetAngularVelocity(float v) override;
    float getTargetAngularVelocity() const override;
    void setMaxAngularMotorForce(float f) override;
    float getMaxAngularMotorForce() const override;
    void setAngularERP(float v) override;
    float getAngularERP() const override;
    void setAngularLimit(float lower, float upper) override;
    void getAngularLimit(float& lower, float& upper) const override;
    void setAngularLimitSoftness(float v) override;
    float getAngularLimitSoftness() const override;
    void setBiasFactor(float v) override;
    float getBiasFactor() const override;
    void setRelaxationFactor(float v) override;
    float getRelaxationFactor() const override;
    float getAngularPosition() const override;
    void setRotationalSpringDamping(float) override;
    float getRotationalSpringDamping() const override;
    void setRotationalSpringStiffness(float) override;
    float getRotationalSpringStiffness() const override;
    void setRotationalSpringEquilibrium(float) override;
    float getRotationalSpringEquilibrium() const override;

private:
    /// Sets the hinge limit from the stored angles and factors.
    void applyLimit();

    btHingeConstraint* constraint;
    // The limit as set: Bullet answers angles beyond plus or minus pi wrapped, and re-applying those
    // would free the hinge.
    float lowerLimit;
    float upperLimit;
    float limitSoftness = 0.9f;
    float biasFactor = 0.3f;
    float relaxationFactor = 1.0f;
};

} // namespace quorvis::dynamics_bullet
