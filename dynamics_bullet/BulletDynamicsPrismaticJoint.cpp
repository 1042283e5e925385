/*
 * Passes sliding-joint calls on to one btSliderConstraint, so Bullet holds nearly all of the
 * joint's state. Construction locks the turn about the slide axis and powers the linear motor,
 * which then needs a target velocity and a maximum force to do any work. The exceptions are linear
 * ERP, which is stored here, and the spring settings, which are dropped.
 */
#include "dynamics_bullet/BulletDynamicsPrismaticJoint.h"

#include <btBulletDynamicsCommon.h>

namespace quorvis::dynamics_bullet
{

BulletDynamicsPrismaticJoint::BulletDynamicsPrismaticJoint(btSliderConstraint* constraint,
                                                           BulletDynamicsWorld* world)
    : BulletDynamicsJoint(constraint, world), constraint(constraint)
{
    constraint->setPoweredLinMotor(true);
    // Equal limits lock the turn about the slide axis; a lower limit above the upper one would
    // free it.
    constraint->setLowerAngLimit(0.0f);
    constraint->setUpperAngLimit(0.0f);
    constraint->setPoweredAngMotor(false);
}

dynamics::DynamicsJointType::Enum BulletDynamicsPrismaticJoint::getJointType()
{
    return dynamics::DynamicsJointType::PRISMATIC;
}

void BulletDynamicsPrismaticJoint::setTargetLinearVelocity(float v)
{
    constraint->setTargetLinMotorVelocity(v);
}

float BulletDynamicsPrismaticJoint::getTargetLinearVelocity() const
{
    return constraint->getTargetLinMotorVelocity();
}

void BulletDynamicsPrismaticJoint::setLinearMotorEnabled(bool enabled)
{
    constraint->setPoweredLinMotor(enabled);
}

bool BulletDynamicsPrismaticJoint::getLinearMotorEnabled() const
{
    return constraint->getPoweredLinMotor();
}

// The signed overshoot past a limit, not the distance travelled: with limits 0 to 1, a position of
// 1.05 gives 0.05 and a position of 0.5 gives 0.
float BulletDynamicsPrismaticJoint::getLinearDepth() const
{
    return constraint->getLinDepth();
}

// Bullet refreshes this value when it prepares the constraint for solving, so moving a body by
// hand does not show here until the next step.
float BulletDynamicsPrismaticJoint::getLinearPosition() const
{
    return constraint->getLinearPos();
}

// A lower limit above the upper one means no limit: (1, -1) slides freely, (0, 0) locks the axis
// and (-0.5, 2) allows 2.5 of travel.
void BulletDynamicsPrismaticJoint::setLinearLimit(float lower, float upper)
{
    constraint->setLowerLinLimit(lower);
    constraint->setUpperLinLimit(upper);
}

void BulletDynamicsPrismaticJoint::getLinearLimit(float& lower, float& upper) const
{
    lower = constraint->getLowerLinLimit();
    upper = constraint->getUpperLinLimit();
}

float BulletDynamicsPrismaticJoint::getMaxLinearMotorForce() const
{
    return constraint->getMaxLinMotorForce();
}

void BulletDynamicsPrismaticJoint::setMaxLinearMotorForce(float force)
{
    constraint->setMaxLinMotorForce(force);
}

// Acts at the limits, not along the free travel. Bullet uses 1 minus this value as the bounce
// there, so 1 gives no rebound and 0.7 gives 0.3.
void BulletDynamicsPrismaticJoint::setLinearDamping(float v)
{
    constraint->setDampingLimLin(v);
}

float BulletDynamicsPrismaticJoint::getLinearDamping() const
{
    return constraint->getDampingLimLin();
}

// Bullet's slider has no spring, so the spring setters ignore their argument and the getters
// answer 0 whatever was set.
void BulletDynamicsPrismaticJoint::setTranslationalSpringDamping(float) {}

float BulletDynamicsPrismaticJoint::getTranslationalSpringDamping() const
{
    return 0.0f;
}

void BulletDynamicsPrismaticJoint::setTranslationalSpringStiffness(float) {}

float BulletDynamicsPrismaticJoint::getTranslationalSpringStiffness() const
{
    return 0.0f;
}

void BulletDynamicsPrismaticJoint::setTranslationalSpringEquilibrium(float) {}

float BulletDynamicsPrismaticJoint::getTranslationalSpringEquilibrium() const
{
    return 0.0f;
}

void BulletDynamicsPrismaticJoint::setLinearLimitSoftness(float v)
{
    constraint->setSoftnessLimLin(v);
}

float BulletDynamicsPrismaticJoint::getLinearLimitSoftness() const
{
    return constraint->getSoftnessLimLin();
}

void BulletDynamicsPrismaticJoint::setLinearERP(float v)
{
    linearERP = v;
}

float BulletDynamicsPrismaticJoint::getLinearERP() const
{
    return linearERP;
}

// Axis -1 selects the sliding axis. Bullet's slider keeps this value in the same field as the
// limit softness, so this call and setLinearLimitSoftness overwrite each other.
void BulletDynamicsPrismaticJoint::setLinearStopERP(float v)
{
    constraint->setParam(BT_CONSTRAINT_STOP_ERP, v, -1);
}

float BulletDynamicsPrismaticJoint::getLinearStopERP() const
{
    return constraint->getParam(BT_CONSTRAINT_STOP_ERP, -1);
}

void BulletDynamicsPrismaticJoint::setLinearStopCFM(float v)
{
    constraint->setParam(BT_CONSTRAINT_STOP_CFM, v, -1);
}

float BulletDynamicsPrismaticJoint::getLinearStopCFM() const
{
    return constraint->getParam(BT_CONSTRAINT_STOP_CFM, -1);
}

void BulletDynamicsPrismaticJoint::setLinearCFM(float v)
{
    constraint->setParam(BT_CONSTRAINT_CFM, v, -1);
}

float BulletDynamicsPrismaticJoint::getLinearCFM() const
{
    return constraint->getParam(BT_CONSTRAINT_CFM, -1);
}

} // namespace quorvis::dynamics_bullet
