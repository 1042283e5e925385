// A slider: one linear axis with motor and limits, no rotation about it.
#pragma once

#include "dynamics/DynamicsJoint.h"

namespace quorvis::dynamics
{

// Drives and limits a slider through plain floats, since there is a single axis, where the
// six-degree-of-freedom joint takes vectors. Settings come as setter and getter pairs, but depth
// and position can only be read. Because the base is virtual, a DynamicsJoint pointer from
// createJoint reaches this interface through dynamic_cast; a static_cast does not compile.
class DynamicsPrismaticJoint : public virtual DynamicsJoint
{
public:
    virtual void setTargetLinearVelocity(float v) = 0;
    virtual float getTargetLinearVelocity() const = 0;
    virtual void setLinearMotorEnabled(bool enabled) = 0;
    virtual bool getLinearMotorEnabled() const = 0;
    virtual float getLinearDepth() const = 0;
    virtual float getLinearPosition() const = 0;
    virtual void setLinearLimit(float lower, float upper) = 0;
    virtual void getLinearLimit(float& lower, float& upper) const = 0;
    virtual float getMaxLinearMotorForce() const = 0;
    virtual void setMaxLinearMotorForce(float force) = 0;
    virtual void setLinearDamping(float v) = 0;
    virtual float getLinearDamping() const = 0;
    // DynamicsWorld::createJoint makes a six-degree-of-freedom joint whenever its spring flag is
    // set, whatever kind was asked for, so a caller wanting a sprung slider must not count on
    // getting this interface back.
    virtual void setTranslationalSpringDamping(float v) = 0;
    virtual float getTranslationalSpringDamping() const = 0;
    virtual void setTranslationalSpringStiffness(float v) = 0;
    virtual float getTranslationalSpringStiffness() const = 0;
    virtual void setTranslationalSpringEquilibrium(float v) = 0;
    virtual float getTranslationalSpringEquilibrium() const = 0;
    virtual void setLinearLimitSoftness(float v) = 0;
    virtual float getLinearLimitSoftness() const = 0;
    virtual void setLinearERP(float v) = 0;
    virtual float getLinearERP() const = 0;
    virtual void setLinearStopERP(float v) = 0;
    virtual float getLinearStopERP() const = 0;
    virtual void setLinearStopCFM(float v) = 0;
    virtual float getLinearStopCFM() const = 0;
    virtual void setLinearCFM(float v) = 0;
    virtual float getLinearCFM() const = 0;
};

} // namespace quorvis::dynamics
