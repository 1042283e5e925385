// A ball joint with a swing cone and a twist range, for shoulders and turrets.
#pragma once

#include "dynamics/DynamicsJoint.h"

namespace quorvis::dynamics
{

class DynamicsConeTwistJoint : public virtual DynamicsJoint
{
public:
    /// Motor target as XYZ Euler angles (radians).
    virtual void setTargetAngularPosition(const gmtl::Vec3f& angles) = 0;
    virtual gmtl::Vec3f getTargetAngularPosition() const = 0;
    virtual void setTargetAngularVelocity(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getTargetAngularVelocity() const = 0;
    virtual void setAngularMotorForce(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getAngularMotorForce() const = 0;
    virtual void setTwistLimit(float lower, float upper) = 0;
    virtual void getTwistLimit(float& lower, float& upper) const = 0;
    /// The half swing angles set by setSwingLimit.
    virtual void getSwingLimit(float& swing1, float& swing2) const = 0;
    /// Half swing angles about the two swing axes.
    virtual void setSwingLimit(const float& swing1, const float& swing2) = 0;
    virtual void setAngularDamping(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getAngularDamping() const = 0;
    virtual void setRotationalSpringDamping(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getRotationalSpringDamping() const = 0;
    virtual void setRotationalSpringStiffness(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getRotationalSpringStiffness() const = 0;
    virtual void setRotationalSpringEquilibrium(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getRotationalSpringEquilibrium() const = 0;
};

} // namespace quorvis::dynamics
