// A prismatic joint on Bullet's slider constraint.
#pragma once

#include "dynamics/DynamicsPrismaticJoint.h"
#include "dynamics_bullet/BulletDynamicsJoint.h"

class btSliderConstraint;

namespace quorvis::dynamics_bullet
{

/// Linear ERP has no counterpart in Bullet's slider: it is kept and answered, not applied.
class BulletDynamicsPrismaticJoint : public dynamics::DynamicsPrismaticJoint, public BulletDynamicsJoint
{
public:
    // The base class takes ownership of the constraint, so the caller must not delete it. A null
    // world is accepted and leaves the joint untracked.
    BulletDynamicsPrismaticJoint(btSliderConstraint* constraint, BulletDynamicsWorld* world);

    dynamics::DynamicsJointType::Enum getJointType() override;

    void setTargetLinearVelocity(float v) override;
    float getTargetLinearVelocity() const override;
    // Switching the motor off keeps its target velocity and maximum force, so switching it on
    // again resumes with the same settings.
    void setLinearMotorEnabled(bool enabled) override;
    bool getLinearMotorEnabled() const override;
    float getLinearDepth() const override;
    float getLinearPosition() const override;
    void setLinearLimit(float lower, float upper) override;
    void getLinearLimit(float& lower, float& upper) const override;
    float getMaxLinearMotorForce() const override;
    // With a maximum of 0 the motor stays powered but cannot push.
    void setMaxLinearMotorForce(float force) override;
    void setLinearDamping(float v) override;
    float getLinearDamping() const override;
    void setTranslationalSpringDamping(float) override;
    float getTranslationalSpringDamping() const override;
    void setTranslationalSpringStiffness(float) override;
    float getTranslationalSpringStiffness() const override;
    void setTranslationalSpringEquilibrium(float) override;
    float getTranslationalSpringEquilibrium() const override;
    void setLinearLimitSoftness(float v) override;
    float getLinearLimitSoftness() const override;
    void setLinearERP(float v) override;
    float getLinearERP() const override;
    void setLinearStopERP(float v) override;
    float getLinearStopERP() const override;
    void setLinearStopCFM(float v) override;
    // With Bullet's asserts enabled, the slider checks that this parameter has been set before it
    // is read; the same goes for the stop ERP and the CFM.
    float getLinearStopCFM() const override;
    void setLinearCFM(float v) override;
    float getLinearCFM() const override;

private:
    // The object the base class owns, kept here under its slider type so that calls need no cast.
    // It must not be deleted through this pointer.
    btSliderConstraint* constraint;
    float linearERP = 0.2f;
};

} // namespace quorvis::dynamics_bullet
