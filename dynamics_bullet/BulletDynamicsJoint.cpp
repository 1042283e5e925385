/*
 * Holds what joints have in common: it owns the Bullet constraint, signs on with the world when
 * built and signs off when destroyed. Signing on only makes the joint known; its constraint takes
 * part in the simulation once BulletDynamicsWorld::addJoint is called. Force and torque reads
 * depend on setFeedbackEnabled(true), which attaches a record for the solver to fill.
 */
#include "dynamics_bullet/BulletDynamicsJoint.h"

#include "dynamics_bullet/BulletDynamicsWorld.h"
#include "platform/gmtl/BulletConvert.h"

#include <btBulletDynamicsCommon.h>

namespace quorvis::dynamics_bullet
{

namespace
{
// A body marked DISABLE_DEACTIVATION does not fall asleep, so there is nothing to wake.
void wake(btRigidBody& body)
{
    if (body.getActivationState() != DISABLE_DEACTIVATION)
        body.activate();
}
} // namespace

BulletDynamicsJoint::BulletDynamicsJoint(btTypedConstraint* constraint, BulletDynamicsWorld* world)
    : world(world), constraint(constraint)
{
    if (world)
        world->track(this);
}

// untrack runs while the members are still alive, so the world can take the constraint out before
// the unique_ptr frees it. After detachWorld the pointer is null and the step is skipped.
BulletDynamicsJoint::~BulletDynamicsJoint()
{
    if (world)
        world->untrack(this);
}

btTypedConstraint* BulletDynamicsJoint::getBulletConstraint() const
{
    return constraint.get();
}

void BulletDynamicsJoint::activateBodies()
{
    wake(constraint->getRigidBodyA());
    wake(constraint->getRigidBodyB());
}

void* BulletDynamicsJoint::getUserData()
{
    return userData;
}

void BulletDynamicsJoint::setUserData(void* data)
{
    userData = data;
}

dynamics::DynamicsWorld* BulletDynamicsJoint::getDynamicsWorld() const
{
    return world;
}

void BulletDynamicsJoint::setInterpenetrationAllowed(bool allowed)
{
    if (allowed == interpenetrationAllowed)
        return;
    // Stored before readdJoint, which reads the new value back when it adds the constraint again.
    interpenetrationAllowed = allowed;
    if (world)
        world->readdJoint(this);
}

bool BulletDynamicsJoint::getInterpenetrationAllowed() const
{
    return interpenetrationAllowed;
}

void BulletDynamicsJoint::setFeedbackEnabled(bool enabled)
{
    if (enabled)
    {
        if (!feedback)
        {
            feedback = std::make_unique<btJointFeedback>();
            constraint->setJointFeedback(feedback.get());
        }
        constraint->enableFeedback(true);
        return;
    }
    // The constraint lets go of the record before it is freed, so the solver cannot write to
    // deleted memory.
    constraint->enableFeedback(false);
    constraint->setJointFeedback(nullptr);
    feedback.reset();
}

bool BulletDynamicsJoint::getFeedbackEnabled() const
{
    return feedback && constraint->needsFeedback();
}

// Reads the force of the last solved substep; with feedback off, the answer is a
// default-constructed vector.
gmtl::Vec3f BulletDynamicsJoint::getAppliedForceOnBodyA() const
{
    return getFeedbackEnabled() ? gmtl::fromBullet(feedback->m_appliedForceBodyA) : gmtl::Vec3f();
}

gmtl::Vec3f BulletDynamicsJoint::getAppliedTorqueOnBodyA() const
{
    return getFeedbackEnabled() ? gmtl::fromBullet(feedback->m_appliedTorqueBodyA) : gmtl::Vec3f();
}

gmtl::Vec3f BulletDynamicsJoint::getAppliedForceOnBodyB() const
{
    return getFeedbackEnabled() ? gmtl::fromBullet(feedback->m_appliedForceBodyB) : gmtl::Vec3f();
}

gmtl::Vec3f BulletDynamicsJoint::getAppliedTorqueOnBodyB() const
{
    return getFeedbackEnabled() ? gmtl::fromBullet(feedback->m_appliedTorqueBodyB) : gmtl::Vec3f();
}

// Appends two entries, body A's first, and leaves what out already holds.
void BulletDynamicsJoint::getBodyVelocities(std::vector<gmtl::Vec3f>& out) const
{
    out.push_back(gmtl::fromBullet(constraint->getRigidBodyA().getLinearVelocity()));
    out.push_back(gmtl::fromBullet(constraint->getRigidBodyB().getLinearVelocity()));
}

} // namespace quorvis::dynamics_bullet
