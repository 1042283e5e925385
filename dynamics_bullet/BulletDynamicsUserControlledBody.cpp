/*
 * Ties a body to Bullet's fixed body with all six axes locked, so the solver keeps pulling it
 * towards the constraint's frame on the fixed side. Moving that frame with setTargetTransform
 * moves the target; the pull itself happens during world steps. The constraint joins the Bullet
 * world on construction and leaves it on destruction, so the controlled body must still exist at
 * both moments.
 */
#include "dynamics_bullet/BulletDynamicsUserControlledBody.h"

#include "dynamics_bullet/BulletDynamicsBody.h"
#include "dynamics_bullet/BulletDynamicsWorld.h"
#include "platform/gmtl/BulletConvert.h"

#include <btBulletDynamicsCommon.h>

namespace quorvis::dynamics_bullet
{

namespace
{
// Factors applied to the requested velocities: a linear request of (1, 0, 0) is stored as (-100,
// 0, 0), and an angular one of 0.5 as -20.
constexpr float kLinearVelocityGain = -100.0f;
constexpr float kAngularVelocityGain = -40.0f;
constexpr float kMotorForce = 10000.0f;
constexpr float kHoldingErp = 0.8f;
} // namespace

BulletDynamicsUserControlledBody::BulletDynamicsUserControlledBody(BulletDynamicsBody* body)
    : body(body), feedback(std::make_unique<btJointFeedback>())
{
    btRigidBody* rigidBody = body->getRigidBody();
    // Or-ed in, so the body keeps its other flags. This one makes Bullet call the contact-added
    // callback for the body's contacts.
    rigidBody->setCollisionFlags(rigidBody->getCollisionFlags() |
                                 btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // A new target does not wake the body, so it must not fall asleep. Forcing the state applies
    // it whatever state the body was in.
    rigidBody->forceActivationState(DISABLE_DEACTIVATION);
    rigidBody->setCcdSweptSphereRadius(0.1f);
    // The one-body constructor makes Bullet's fixed body A and the controlled body B, and takes
    // the body's current pose as the first target, so the body holds still until a target is set.
    constraint = std::make_unique<btGeneric6DofConstraint>(*rigidBody, btTransform::getIdentity(), false);
    const btVector3 zero(0.0f, 0.0f, 0.0f);
    // Lower equal to upper locks an axis; lower above upper would free it.
    constraint->setLinearLowerLimit(zero);
    constraint->setLinearUpperLimit(zero);
    constraint->setAngularLowerLimit(zero);
    constraint->setAngularUpperLimit(zero);
    setCfm(0.0f);
    // A full correction per substep (1.0) makes Bullet's locked limits overshoot and swing about the
    // target for good; 0.8 still reaches it within a few substeps.
    setErp(kHoldingErp);
    constraint->setJointFeedback(feedback.get());
    constraint->enableFeedback(true);
    if (btDynamicsWorld* world = body->getBulletWorld())
        world->addConstraint(constraint.get(), false);
}

// Leaves the world before the members are freed, as Bullet holds plain pointers to the constraint
// and, through it, to the feedback record.
BulletDynamicsUserControlledBody::~BulletDynamicsUserControlledBody()
{
    if (btDynamicsWorld* world = body->getBulletWorld())
        world->removeConstraint(constraint.get());
}

bool BulletDynamicsUserControlledBody::controls(const btRigidBody* rigidBody) const
{
    return body->getRigidBody() == rigidBody;
}

void BulletDynamicsUserControlledBody::setTargetTransform(const gmtl::Matrix44d& transform)
{
    BulletDynamicsWorld* world = body->getWorld();
    if (!world)
        return;
    // The fixed body sits at Bullet's origin, so its frame is the target in origin-relative
    // coordinates. The body's own frame is passed back unchanged.
    constraint->setFrames(world->toBulletLocal(transform), constraint->getFrameOffsetB());
}

void BulletDynamicsUserControlledBody::setTargetLinearVelocity(const gmtl::Vec3f& velocity)
{
    constraint->getTranslationalLimitMotor()->m_targetVelocity =
        gmtl::toBullet(velocity) * kLinearVelocityGain;
}

void BulletDynamicsUserControlledBody::setTargetAngularVelocity(const gmtl::Vec3f& velocity)
{
    for (int i = 0; i < 3; ++i)
        constraint->getRotationalLimitMotor(i)->m_targetVelocity = kAngularVelocityGain * velocity[i];
}

// Enables the motor on each linear axis with the fixed maximum kMotorForce; the argument is not
// read. Until this call Bullet leaves the motors off, and a target velocity is merely stored.
void BulletDynamicsUserControlledBody::setLinearMotorForce(const gmtl::Vec3f&)
{
    btTranslationalLimitMotor* motor = constraint->getTranslationalLimitMotor();
    for (int i = 0; i < 3; ++i)
    {
        motor->m_enableMotor[i] = true;
        motor->m_maxMotorForce[i] = kMotorForce;
    }
}

void BulletDynamicsUserControlledBody::setAngularMotorForce(const gmtl::Vec3f&)
{
    for (int i = 0; i < 3; ++i)
    {
        constraint->getRotationalLimitMotor(i)->m_enableMotor = true;
        constraint->getRotationalLimitMotor(i)->m_maxMotorForce = kMotorForce;
    }
}

// Axes 0 to 2 are linear and 3 to 5 angular, so the value applies to the whole pose.
void BulletDynamicsUserControlledBody::setErp(float erp)
{
    for (int axis = 0; axis < 6; ++axis)
        constraint->setParam(BT_CONSTRAINT_STOP_ERP, erp, axis);
}

void BulletDynamicsUserControlledBody::setCfm(float cfm)
{
    for (int axis = 0; axis < 6; ++axis)
        constraint->setParam(BT_CONSTRAINT_STOP_CFM, cfm, axis);
}

// Body A is the fixed side of the constraint, so this is the force on that side in the last solved
// substep.
gmtl::Vec3f BulletDynamicsUserControlledBody::getAppliedForce() const
{
    return gmtl::fromBullet(feedback->m_appliedForceBodyA);
}

gmtl::Vec3f BulletDynamicsUserControlledBody::getAppliedTorque() const
{
    return gmtl::fromBullet(feedback->m_appliedTorqueBodyA);
}

} // namespace quorvis::dynamics_bullet
