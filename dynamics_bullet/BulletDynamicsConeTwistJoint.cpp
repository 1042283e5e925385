/*
 * Fits Bullet's cone-twist constraint to a joint interface that speaks in per-axis vectors and
 * lower and upper limits. The constraint has one motor impulse and one damping value, so those
 * setters use only the first component and the getters repeat it on all three axes. The setters
 * for target angular velocity and rotational springs do nothing. Both limit setters go through
 * applyLimit.
 */
#include "dynamics_bullet/BulletDynamicsConeTwistJoint.h"

#include "platform/gmtl/BulletConvert.h"
#include "platform/gmtl/Generate.h"

#include <btBulletDynamicsCommon.h>

namespace quorvis::dynamics_bullet
{

BulletDynamicsConeTwistJoint::BulletDynamicsConeTwistJoint(btConeTwistConstraint* constraint,
                                                           BulletDynamicsWorld* world)
    : BulletDynamicsJoint(constraint, world), constraint(constraint)
{
}

dynamics::DynamicsJointType::Enum BulletDynamicsConeTwistJoint::getJointType()
{
    return dynamics::DynamicsJointType::CONE_TWIST;
}

void BulletDynamicsConeTwistJoint::setTargetAngularPosition(const gmtl::Vec3f& angles)
{
    // Kept as given for the getter, because the constraint receives a quaternion, and the same
    // Euler angles could not always be recovered from it.
    targetAngles = angles;
    const gmtl::Quatf target =
        gmtl::makeRot<gmtl::Quatf>(gmtl::EulerAngleXYZf(angles[0], angles[1], angles[2]));
    constraint->setMotorTarget(gmtl::toBullet(target));
}

gmtl::Vec3f BulletDynamicsConeTwistJoint::getTargetAngularPosition() const
{
    return targetAngles;
}

void BulletDynamicsConeTwistJoint::setTargetAngularVelocity(const gmtl::Vec3f&) {}

gmtl::Vec3f BulletDynamicsConeTwistJoint::getTargetAngularVelocity() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsConeTwistJoint::setAngularMotorForce(const gmtl::Vec3f& force)
{
    // Zero, negative and NaN values all end as 0, which switches the motor off. A force of (5, 2,
    // 0) gives impulse 5 with the motor on; (-3, 8, 8) turns it off.
    motorImpulse = force[0] > 0.0f ? force[0] : 0.0f;
    constraint->setMaxMotorImpulse(motorImpulse);
    constraint->enableMotor(motorImpulse > 0.0f);
}

gmtl::Vec3f BulletDynamicsConeTwistJoint::getAngularMotorForce() const
{
    return gmtl::Vec3f(motorImpulse, motorImpulse, motorImpulse);
}

void BulletDynamicsConeTwistJoint::applyLimit(float swingSpan1, float swingSpan2, float twistSpan)
{
    // Bullet sets the three spans in one call, so each caller passes the current value of those it
    // is not changing. The last three arguments are softness, bias factor and relaxation, at
    // Bullet's own defaults.
    constraint->setLimit(swingSpan1, swingSpan2, twistSpan, 1.0f, 0.3f, 1.0f);
}

void BulletDynamicsConeTwistJoint::setTwistLimit(float lower, float upper)
{
    // Only the width of the range is kept: -0.2 to 0.6 becomes a span of 0.8, which getTwistLimit
    // reports as -0.4 to 0.4.
    applyLimit(constraint->getSwingSpan1(), constraint->getSwingSpan2(), upper - lower);
}

void BulletDynamicsConeTwistJoint::getTwistLimit(float& lower, float& upper) const
{
    lower = -0.5f * constraint->getTwistSpan();
    upper = 0.5f * constraint->getTwistSpan();
}

void BulletDynamicsConeTwistJoint::getSwingLimit(float& swing1, float& swing2) const
{
    swing1 = 0.5f * constraint->getSwingSpan1();
    swing2 = 0.5f * constraint->getSwingSpan2();
}

void BulletDynamicsConeTwistJoint::setSwingLimit(const float& swing1, const float& swing2)
{
    // Doubled here and halved again in getSwingLimit, so a limit of 0.3 is held as a span of 0.6
    // and reads back as 0.3.
    applyLimit(2.0f * swing1, 2.0f * swing2, constraint->getTwistSpan());
}

void BulletDynamicsConeTwistJoint::setAngularDamping(const gmtl::Vec3f& v)
{
    angularDamping = v[0];
    constraint->setDamping(angularDamping);
}

gmtl::Vec3f BulletDynamicsConeTwistJoint::getAngularDamping() const
{
    return gmtl::Vec3f(angularDamping, angularDamping, angularDamping);
}

void BulletDynamicsConeTwistJoint::setRotationalSpringDamping(const gmtl::Vec3f&) {}

gmtl::Vec3f BulletDynamicsConeTwistJoint::getRotationalSpringDamping() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsConeTwistJoint::setRotationalSpringStiffness(const gmtl::Vec3f&) {}

gmtl::Vec3f BulletDynamicsConeTwistJoint::getRotationalSpringStiffness() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsConeTwistJoint::setRotationalSpringEquilibrium(const gmtl::Vec3f&) {}

gmtl::Vec3f BulletDynamicsConeTwistJoint::getRotationalSpringEquilibrium() const
{
    return gmtl::Vec3f();
}

} // namespace quorvis::dynamics_bullet
