// A hinge about the X axis of its frames, with motor and limits.
#pragma once

#include "dynamics/DynamicsJoint.h"

namespace quorvis::dynamics
{

/// Angles in radians, velocities in radians per second.
class DynamicsRevoluteJoint : public virtual DynamicsJoint
{
public:
    /// Turns the motor on with this target speed.
    virtual void setTargetAngularVelocity(float v) = 0;
    virtual float getTargetAngularVelocity() const = 0;
    /// Turns the motor on with this maximum impulse.
    virtual void setMaxAngularMotorForce(float f) = 0;
    virtual float getMaxAngularMotorForce() const = 0;
    virtual void setAngularERP(float v) = 0;
    virtual float getAngularERP() const = 0;
    virtual void setAngularLimit(float lower, float upper) = 0;
    virtual void getAngularLimit(float& lower, float& upper) const = 0;
    virtual void setAngularLimitSoftness(float v) = 0;
    virtual float getAngularLimitSoftness() const = 0;
    virtual void setBiasFactor(float v) = 0;
    virtual float getBiasFactor() const = 0;
    virtual void setRelaxationFactor(float v) = 0;
    virtual float getRelaxationFactor() const = 0;
    /// The hinge angle from the bodies' current transforms.
    virtual float getAngularPosition() const = 0;
    virtual void setRotationalSpringDamping(float v) = 0;
    virtual float getRotationalSpringDamping() const = 0;
    virtual void setRotationalSpringStiffness(float v) = 0;
    virtual float getRotationalSpringStiffness() const = 0;
    virtual void setRotationalSpringEquilibrium(float v) = 0;
    virtual float getRotationalSpringEquilibrium() const = 0;
};

} // namespace quorvis::dynamics
