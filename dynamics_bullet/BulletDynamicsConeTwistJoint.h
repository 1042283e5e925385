// A cone-twist joint on Bullet's cone-twist constraint.
#pragma once

#include "dynamics/DynamicsConeTwistJoint.h"
#include "dynamics_bullet/BulletDynamicsJoint.h"

// The forward declaration is enough for the pointer held here and keeps Bullet's headers out of
// the files that include this one.
class btConeTwistConstraint;

namespace quorvis::dynamics_bullet
{

/// The motor drives towards the target angles once setAngularMotorForce gives it a maximum impulse
/// (its X component; 0 switches it off).
class BulletDynamicsConeTwistJoint : public dynamics::DynamicsConeTwistJoint, public BulletDynamicsJoint
{
public:
    BulletDynamicsConeTwistJoint(btConeTwistConstraint* constraint, BulletDynamicsWorld* world);

    dynamics::DynamicsJointType::Enum getJointType() override;

    void setTargetAngularPosition(const gmtl::Vec3f& angles) override;
    gmtl::Vec3f getTargetAngularPosition() const override;
    void setTargetAngularVelocity(const gmtl::Vec3f&) override;
    gmtl::Vec3f getTargetAngularVelocity() const override;
    void setAngularMotorForce(const gmtl::Vec3f& force) override;
    gmtl::Vec3f getAngularMotorForce() const override;
    // Bullet's cone-twist constraint has one twist span, applied equally to both sides of zero,
    // where this interface has a lower and an upper bound.
    void setTwistLimit(float lower, float upper) override;
    void getTwistLimit(float& lower, float& upper) const override;
    void getSwingLimit(float& swing1, float& swing2) const override;
    void setSwingLimit(const float& swing1, const float& swing2) override;
    void setAngularDamping(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getAngularDamping() const override;
    void setRotationalSpringDamping(const gmtl::Vec3f&) override;
    gmtl::Vec3f getRotationalSpringDamping() const override;
    void setRotationalSpringStiffness(const gmtl::Vec3f&) override;
    gmtl::Vec3f getRotationalSpringStiffness() const override;
    void setRotationalSpringEquilibrium(const gmtl::Vec3f&) override;
    gmtl::Vec3f getRotationalSpringEquilibrium() const override;

private:
    // Bullet's setLimit takes both swing spans and the twist span in one call, so changing one
    // means passing the other two along. Spans are half-angles in radians.
    void applyLimit(float swingSpan1, float swingSpan2, float twistSpan);

    btConeTwistConstraint* constraint;
    // Bullet takes the motor target as a quaternion, so the angles are kept here as a vector.
    gmtl::Vec3f targetAngles;
    float angularDamping = 0.0f;
    // Bullet's constraint has one maximum motor impulse for all its axes, hence a scalar.
    float motorImpulse = 0.0f;
};

} // namespace quorvis::dynamics_bullet
