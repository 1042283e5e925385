/*
 * Drives one btHingeConstraint and keeps its own copy of the limit angles and their three factors.
 * Bullet takes those five values in a single call, so each limit setter stores its part and then
 * sends the whole set through applyLimit. The motor's target and maximum live in Bullet, where
 * each motor setter reads the other's value and passes it back unchanged.
 */
#include "dynamics_bullet/BulletDynamicsRevoluteJoint.h"

#include <btBulletDynamicsCommon.h>

namespace quorvis::dynamics_bullet
{

BulletDynamicsRevoluteJoint::BulletDynamicsRevoluteJoint(btHingeConstraint* constraint,
                                                         BulletDynamicsWorld* world)
    : BulletDynamicsJoint(constraint, world), constraint(constraint), lowerLimit(constraint->getLowerLimit()),
      upperLimit(constraint->getUpperLimit())
{
    // Bullet's hinge leaves the motor's target velocity and maximum impulse unset, and each motor setter
    // keeps the other's value: start the motor off with both at 0.
    constraint->enableAngularMotor(false, 0.0f, 0.0f);
    // Replaces the factors the hinge came with by this class's defaults and keeps its angles. A
    // Bullet hinge made without a limit reads 1 and -1; sending those back keeps it free, since
    // lower is above upper.
    applyLimit();
}

dynamics::DynamicsJointType::Enum BulletDynamicsRevoluteJoint::getJointType()
{
    return dynamics::DynamicsJointType::REVOLUTE;
}

// Sends the stored angles, not Bullet's own. After a limit of -4 to 4, Bullet reads back about
// 2.28 and -2.28; sending those would put lower above upper and remove the limit.
void BulletDynamicsRevoluteJoint::applyLimit()
{
    constraint->setLimit(lowerLimit, upperLimit, limitSoftness, biasFactor, relaxationFactor);
}

// Also switches the motor on. It exerts nothing until setMaxAngularMotorForce gives it an impulse
// above 0; the two calls may come in either order.
void BulletDynamicsRevoluteJoint::setTargetAngularVelocity(float v)
{
    constraint->enableAngularMotor(true, v, constraint->getMaxMotorImpulse());
}

float BulletDynamicsRevoluteJoint::getTargetAngularVelocity() const
{
    return constraint->getMotorTargetVelocity();
}

void BulletDynamicsRevoluteJoint::setMaxAngularMotorForce(float f)
{
    constraint->enableAngularMotor(true, constraint->getMotorTargetVelocity(), f);
}

float BulletDynamicsRevoluteJoint::getMaxAngularMotorForce() const
{
    return constraint->getMaxMotorImpulse();
}

// Sets the correction rate of the hinge's normal rows; Bullet also uses it at the limit stops
// unless a stop ERP is set.
void BulletDynamicsRevoluteJoint::setAngularERP(float v)
{
    constraint->setParam(BT_CONSTRAINT_ERP, v, -1);
}

float BulletDynamicsRevoluteJoint::getAngularERP() const
{
    return constraint->getParam(BT_CONSTRAINT_ERP, -1);
}

void BulletDynamicsRevoluteJoint::setAngularLimit(float lower, float upper)
{
    lowerLimit = lower;
    upperLimit = upper;
    applyLimit();
}

void BulletDynamicsRevoluteJoint::getAngularLimit(float& lower, float& upper) const
{
    lower = lowerLimit;
    upper = upperLimit;
}

void BulletDynamicsRevoluteJoint::setAngularLimitSoftness(float v)
{
    limitSoftness = v;
    applyLimit();
}

float BulletDynamicsRevoluteJoint::getAngularLimitSoftness() const
{
    return limitSoftness;
}

void BulletDynamicsRevoluteJoint::setBiasFactor(float v)
{
    biasFactor = v;
    applyLimit();
}

float BulletDynamicsRevoluteJoint::getBiasFactor() const
{
    return biasFactor;
}

void BulletDynamicsRevoluteJoint::setRelaxationFactor(float v)
{
    relaxationFactor = v;
    applyLimit();
}

float BulletDynamicsRevoluteJoint::getRelaxationFactor() const
{
    return relaxationFactor;
}

// Worked out from the bodies' current transforms and given between minus and plus pi: a turn of
// 3.5 radians reads as about -2.78.
float BulletDynamicsRevoluteJoint::getAngularPosition() const
{
    return constraint->getHingeAngle();
}

void BulletDynamicsRevoluteJoint::setRotationalSpringDamping(float) {}

float BulletDynamicsRevoluteJoint::getRotationalSpringDamping() const
{
    return 0.0f;
}

void BulletDynamicsRevoluteJoint::setRotationalSpringStiffness(float) {}

float BulletDynamicsRevoluteJoint::getRotationalSpringStiffness() const
{
    return 0.0f;
}

void BulletDynamicsRevoluteJoint::setRotationalSpringEquilibrium(float) {}

float BulletDynamicsRevoluteJoint::getRotationalSpringEquilibrium() const
{
    return 0.0f;
}

} // namespace quorvis::dynamics_bullet
