// A six-degree-of-freedom joint on Bullet's generic constraint (the spring variant for spring joints).
#pragma once

#include "dynamics/DynamicsD6Joint.h"
#include "dynamics_bullet/BulletDynamicsJoint.h"

// Pointers are all this header needs, so Bullet's own headers stay out of it.
class btGeneric6DofConstraint;
class btGeneric6DofSpringConstraint;

namespace quorvis::dynamics_bullet
{

/// Linear ERP has no counterpart in Bullet's generic constraint: it is kept and answered, not applied.
class BulletDynamicsD6Joint : public dynamics::DynamicsD6Joint, public BulletDynamicsJoint
{
public:
    // The linear motors come out enabled, whatever the constraint had set; the angular ones stay
    // as they were.
    BulletDynamicsD6Joint(btGeneric6DofConstraint* constraint, BulletDynamicsWorld* world);

    bool isSpring() const override;
    dynamics::DynamicsJointType::Enum getJointType() override;

    void setTargetLinearVelocity(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getTargetLinearVelocity() const override;
    void setTargetAngularVelocity(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getTargetAngularVelocity() const override;
    void setLinearMotorEnabled(bool x, bool y, bool z) override;
    void getLinearMotorEnabled(bool& x, bool& y, bool& z) const override;
    void setAngularMotorEnabled(bool x, bool y, bool z) override;
    void getAngularMotorEnabled(bool& x, bool& y, bool& z) const override;
    void setLinearMotorForce(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearMotorForce() const override;
    void setAngularMotorForce(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getAngularMotorForce() const override;
    // Bullet recomputes this difference from the bodies' poses when it steps the joint, so a value
    // set here lasts only until then.
    void setLinearCurrentDifference(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearCurrentDifference() const override;
    void setAngularPosition(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getAngularPosition() const override;
    // Per axis: lower equal to upper locks it, lower below upper limits it, lower above upper
    // leaves it free.
    void setLinearLimit(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper) override;
    void getLinearLimit(gmtl::Vec3f& lower, gmtl::Vec3f& upper) const override;
    void setAngularLimit(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper) override;
    void getAngularLimit(gmtl::Vec3f& lower, gmtl::Vec3f& upper) const override;
    void setAngularDamping(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getAngularDamping() const override;
    // One damping serves the three linear axes: X is applied, Y and Z are ignored.
    void setLinearDamping(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearDamping() const override;
    void setAngularLimitSoftness(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getAngularLimitSoftness() const override;
    // As with linear damping, only X counts.
    void setLinearLimitSoftness(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearLimitSoftness() const override;
    // Spring values are dropped without an error unless isSpring answers true.
    void setTranslationalSpringDamping(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getTranslationalSpringDamping() const override;
    void setRotationalSpringDamping(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getRotationalSpringDamping() const override;
    void setTranslationalSpringStiffness(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getTranslationalSpringStiffness() const override;
    void setRotationalSpringStiffness(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getRotationalSpringStiffness() const override;
    void setTranslationalSpringEquilibrium(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getTranslationalSpringEquilibrium() const override;
    void setRotationalSpringEquilibrium(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getRotationalSpringEquilibrium() const override;
    // ERP is the share of a limit's error corrected per step, from 0 to 1.
    void setAngularStopERP(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getAngularStopERP() const override;
    void setLinearERP(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearERP() const override;
    void setLinearStopERP(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearStopERP() const override;
    // CFM softens the limit: 0 is rigid, larger values let it give way.
    void setLinearStopCFM(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearStopCFM() const override;
    // Applies to a linear axis driven by its motor, whereas the stop variant applies while a limit
    // is hit.
    void setLinearCFM(const gmtl::Vec3f& v) override;
    gmtl::Vec3f getLinearCFM() const override;

    /// Springs (and with them the motors) of axes 0 to 2 or 3 to 5; spring joints only.
    void setTranslationalSpringEnabled(bool x, bool y, bool z);
    // X, Y and Z stand for axes 3, 4 and 5. The motor flags are shared with
    // setAngularMotorEnabled, so the later call wins.
    void setRotationalSpringEnabled(bool x, bool y, bool z);
    void getTranslationalSpringEnabled(bool& x, bool& y, bool& z) const;
    void getRotationalSpringEnabled(bool& x, bool& y, bool& z) const;

private:
    // Null when the constraint is not the spring variant; callers must check.
    btGeneric6DofSpringConstraint* spring() const;
    // firstAxis is 0 for the linear axes or 3 for the angular ones, since v covers three axes in a
    // row.
    void setParam(int param, const gmtl::Vec3f& v, int firstAxis);
    gmtl::Vec3f getParam(int param, int firstAxis) const;

    // The same constraint is also handed to the base class; this typed pointer gives access to its
    // motors.
    btGeneric6DofConstraint* constraint;
    // Answered by getLinearERP until setLinearERP replaces it.
    gmtl::Vec3f linearERP{0.2f, 0.2f, 0.2f};
};

} // namespace quorvis::dynamics_bullet
