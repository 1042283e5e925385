// The part every joint kind shares: world, flags, user data, feedback and the Bullet constraint.
#pragma once

#include "dynamics/DynamicsJoint.h"

#include <memory>

class btJointFeedback;
class btTypedConstraint;

namespace quorvis::dynamics_bullet
{

class BulletDynamicsWorld;

/// Owns its Bullet constraint. Deleting a joint that is still in the world takes it out first.
class BulletDynamicsJoint : public virtual dynamics::DynamicsJoint
{
public:
    BulletDynamicsJoint(btTypedConstraint* constraint, BulletDynamicsWorld* world);
    ~BulletDynamicsJoint() override;

    BulletDynamicsJoint(const BulletDynamicsJoint&) = delete;
    BulletDynamicsJoint& operator=(const BulletDynamicsJoint&) = delete;

    void activateBodies() override;
    void* getUserData() override;
    void setUserData(void* data) override;
    dynamics::DynamicsWorld* getDynamicsWorld() const override;
    /// Re-registers the constraint when the joint is in the world and the value changes.
    void setInterpenetrationAllowed(bool allowed) override;
    bool getInterpenetrationAllowed() const override;
    void setFeedbackEnabled(bool enabled) override;
    bool getFeedbackEnabled() const override;
    gmtl::Vec3f getAppliedForceOnBodyA() const override;
    gmtl::Vec3f getAppliedTorqueOnBodyA() const override;
    gmtl::Vec3f getAppliedForceOnBodyB() const override;
    gmtl::Vec3f getAppliedTorqueOnBodyB() const override;
    void getBodyVelocities(std::vector<gmtl::Vec3f>& out) const override;

    virtual btTypedConstraint* getBulletConstraint() const;

    /// Called by the world when it goes before its joints.
    void detachWorld() { world = nullptr; }

protected:
    BulletDynamicsWorld* world;

private:
    std::unique_ptr<btTypedConstraint> constraint;
    std::unique_ptr<btJointFeedback> feedback;
    bool interpenetrationAllowed = false;
    void* userData = nullptr;
};

} // namespace quorvis::dynamics_bullet
