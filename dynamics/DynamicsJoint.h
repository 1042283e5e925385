// Base of every joint between two bodies.
#pragma once

#include "dynamics/Types.h"
#include "platform/gmtl/Vec.h"

#include <string>
#include <vector>

namespace quorvis::dynamics
{

class DynamicsWorld;

/// Made by DynamicsWorld::createJoint and owned by its caller; it must leave the world (removeJoint) before
/// it is deleted, and before the bodies it connects. The joint kinds derive virtually from this class.
class DynamicsJoint
{
public:
    virtual ~DynamicsJoint() = default;

    virtual void setName(const std::string& newName) { name = newName; }
    /// Whether the joint is a spring joint.
    virtual bool isSpring() const { return false; }
    /// Wakes both bodies.
    virtual void activateBodies() = 0;
    virtual void* getUserData() = 0;
    /// Not owned by the joint.
    virtual void setUserData(void* userData) = 0;
    virtual DynamicsJointType::Enum getJointType() = 0;
    virtual DynamicsWorld* getDynamicsWorld() const = 0;
    /// true: the two bodies do not collide with each other.
    virtual void setInterpenetrationAllowed(bool allowed) = 0;
    virtual bool getInterpenetrationAllowed() const = 0;
    /// While enabled the four applied-force getters answer the last solve's values; otherwise (0, 0, 0).
    virtual void setFeedbackEnabled(bool enabled) = 0;
    virtual bool getFeedbackEnabled() const = 0;
    virtual gmtl::Vec3f getAppliedForceOnBodyA() const = 0;
    virtual gmtl::Vec3f getAppliedTorqueOnBodyA() const = 0;
    virtual gmtl::Vec3f getAppliedForceOnBodyB() const = 0;
    virtual gmtl::Vec3f getAppliedTorqueOnBodyB() const = 0;
    /// Appends body A's linear velocity, then body B's, without clearing out.
    virtual void getBodyVelocities(std::vector<gmtl::Vec3f>& out) const = 0;

    /// Set by setName; the model loader names joints after their file's constraints.
    std::string name;
};

} // namespace quorvis::dynamics
