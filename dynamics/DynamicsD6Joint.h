// A six-degree-of-freedom joint: three linear and three angular axes, each with motor, limit and spring.
#pragma once

#include "dynamics/DynamicsJoint.h"

namespace quorvis::dynamics
{

/// Vec3f components address the X, Y and Z axes of the joint frame on body A.
class DynamicsD6Joint : public virtual DynamicsJoint
{
public:
    // Each vector covers all three linear axes in one call, so changing one axis means reading the
    // current target, editing that component and writing the whole vector back. The getter returns
    // by value, and editing its result alone changes nothing in the joint.
    virtual void setTargetLinearVelocity(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getTargetLinearVelocity() const = 0;
    virtual void setTargetAngularVelocity(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getTargetAngularVelocity() const = 0;
    // The three flags are written together: (true, false, false) asks for a motor on X and for
    // none on Y and Z. To switch a single axis, fetch the other two flags with
    // getLinearMotorEnabled first and pass them back unchanged.
    virtual void setLinearMotorEnabled(bool x, bool y, bool z) = 0;
    virtual void getLinearMotorEnabled(bool& x, bool& y, bool& z) const = 0;
    virtual void setAngularMotorEnabled(bool x, bool y, bool z) = 0;
    virtual void getAngularMotorEnabled(bool& x, bool& y, bool& z) const = 0;
    virtual void setLinearMotorForce(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getLinearMotorForce() const = 0;
    virtual void setAngularMotorForce(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getAngularMotorForce() const = 0;
    /// The current offset along the linear axes (recomputed at each solve).
    virtual void setLinearCurrentDifference(const gmtl::Vec3f& v) = 0;
    // Follows the last solve, so after a body has been moved between steps it can still describe
    // the earlier pose; a value written through the setter lasts no longer than the next solve.
    virtual gmtl::Vec3f getLinearCurrentDifference() const = 0;
    /// The current angles about the angular axes (recomputed at each solve).
    virtual void setAngularPosition(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getAngularPosition() const = 0;
    // Both bounds of all three axes go in together. To raise only the Y upper bound from 1 to 2
    // when the limits are (0, 0, 0) and (1, 1, 1), read both vectors, then pass (0, 0, 0) and (1,
    // 2, 1).
    virtual void setLinearLimit(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper) = 0;
    virtual void getLinearLimit(gmtl::Vec3f& lower, gmtl::Vec3f& upper) const = 0;
    virtual void setAngularLimit(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper) = 0;
    virtual void getAngularLimit(gmtl::Vec3f& lower, gmtl::Vec3f& upper) const = 0;
    // Separate from the spring damping further down, which acts on spring joints only.
    virtual void setAngularDamping(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getAngularDamping() const = 0;
    virtual void setLinearDamping(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getLinearDamping() const = 0;
    virtual void setAngularLimitSoftness(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getAngularLimitSoftness() const = 0;
    virtual void setLinearLimitSoftness(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getLinearLimitSoftness() const = 0;
    /// The spring operations act on spring joints only (isSpring()).
    virtual void setTranslationalSpringDamping(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getTranslationalSpringDamping() const = 0;
    virtual void setRotationalSpringDamping(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getRotationalSpringDamping() const = 0;
    virtual void setTranslationalSpringStiffness(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getTranslationalSpringStiffness() const = 0;
    virtual void setRotationalSpringStiffness(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getRotationalSpringStiffness() const = 0;
    virtual void setTranslationalSpringEquilibrium(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getTranslationalSpringEquilibrium() const = 0;
    virtual void setRotationalSpringEquilibrium(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getRotationalSpringEquilibrium() const = 0;
    // The angular axes have only this stop ERP, while the linear axes have ERP and CFM, each with
    // a stop variant; code that handles both sets of axes alike finds no angular call for the
    // other three.
    virtual void setAngularStopERP(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getAngularStopERP() const = 0;
    virtual void setLinearERP(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getLinearERP() const = 0;
    virtual void setLinearStopERP(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getLinearStopERP() const = 0;
    virtual void setLinearStopCFM(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getLinearStopCFM() const = 0;
    virtual void setLinearCFM(const gmtl::Vec3f& v) = 0;
    virtual gmtl::Vec3f getLinearCFM() const = 0;
};

} // namespace quorvis::dynamics
