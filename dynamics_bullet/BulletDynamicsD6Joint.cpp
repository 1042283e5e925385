/*
 * Translates per-axis joint settings into the fields of a Bullet six-degree-of-freedom constraint,
 * which then holds them for the limit and motor getters to read back. Linear values sit in one
 * motor object, angular values in three motor objects with a scalar each, which fromAxes and
 * toAxes gather and scatter. Stop ERP and CFM go through Bullet's numbered axes, 0 to 2 linear and
 * 3 to 5 angular. Spring setters act only when the constraint is the spring variant, and linear
 * ERP stays in this object.
 */
#include "dynamics_bullet/BulletDynamicsD6Joint.h"

#include "platform/gmtl/BulletConvert.h"

#include <btBulletDynamicsCommon.h>

namespace quorvis::dynamics_bullet
{

namespace
{
// Reads one field of the three rotational motors as a vector. The member pointer picks the field,
// so &btRotationalLimitMotor::m_damping yields the damping about X, Y and Z.
gmtl::Vec3f fromAxes(const btGeneric6DofConstraint* c, btScalar btRotationalLimitMotor::*field)
{
    // Bullet offers getRotationalLimitMotor only on a non-const constraint; the fields are just
    // read here.
    auto* constraint = const_cast<btGeneric6DofConstraint*>(c);
    return gmtl::Vec3f(constraint->getRotationalLimitMotor(0)->*field,
                       constraint->getRotationalLimitMotor(1)->*field,
                       constraint->getRotationalLimitMotor(2)->*field);
}

void toAxes(btGeneric6DofConstraint* constraint, btScalar btRotationalLimitMotor::*field,
            const gmtl::Vec3f& v)
{
    for (int i = 0; i < 3; ++i)
        constraint->getRotationalLimitMotor(i)->*field = v[i];
}

using SpringSetter = void (btGeneric6DofSpringConstraint::*)(int, btScalar);

// Gives axes firstAxis to firstAxis + 2 of a spring constraint one value each; other joints have no springs.
void toSpringAxes(btGeneric6DofSpringConstraint* spring, SpringSetter set, int firstAxis,
                  const gmtl::Vec3f& v)
{
    // With firstAxis 3 and v (5, 6, 7), axis 3 gets 5, axis 4 gets 6 and axis 5 gets 7. A null
    // spring, as from a plain constraint, leaves v unused.
    if (spring)
        for (int i = 0; i < 3; ++i)
            (spring->*set)(firstAxis + i, v[i]);
}
} // namespace

BulletDynamicsD6Joint::BulletDynamicsD6Joint(btGeneric6DofConstraint* constraint, BulletDynamicsWorld* world)
    : BulletDynamicsJoint(constraint, world), constraint(constraint)
{
    for (int i = 0; i < 3; ++i)
    {
        // Enabled from the start, so that a later force and target velocity take effect without a
        // call to setLinearMotorEnabled; with a maximum force of zero the motor does nothing.
        constraint->getTranslationalLimitMotor()->m_enableMotor[i] = true;
        // Gives getAngularPosition a defined answer until Bullet first computes the joint angles.
        constraint->getRotationalLimitMotor(i)->m_currentPosition = 0.0f;
    }
}

bool BulletDynamicsD6Joint::isSpring() const
{
    return spring() != nullptr;
}

dynamics::DynamicsJointType::Enum BulletDynamicsD6Joint::getJointType()
{
    return dynamics::DynamicsJointType::D6;
}

btGeneric6DofSpringConstraint* BulletDynamicsD6Joint::spring() const
{
    // Decided by the constraint's real type on each call, so there is no separate flag to keep in
    // step.
    return dynamic_cast<btGeneric6DofSpringConstraint*>(constraint);
}

void BulletDynamicsD6Joint::setParam(int param, const gmtl::Vec3f& v, int firstAxis)
{
    // Bullet numbers angular axes after linear ones: firstAxis 3 writes v[0], v[1] and v[2] to
    // axes 3, 4 and 5.
    for (int i = 0; i < 3; ++i)
        constraint->setParam(param, v[i], firstAxis + i);
}

gmtl::Vec3f BulletDynamicsD6Joint::getParam(int param, int firstAxis) const
{
    return gmtl::Vec3f(constraint->getParam(param, firstAxis), constraint->getParam(param, firstAxis + 1),
                       constraint->getParam(param, firstAxis + 2));
}

void BulletDynamicsD6Joint::setTargetLinearVelocity(const gmtl::Vec3f& v)
{
    // Acts only on axes whose motor is enabled and has a maximum force above zero. On enabled
    // spring axes Bullet overwrites it, and the maximum force, in each step.
    constraint->getTranslationalLimitMotor()->m_targetVelocity = gmtl::toBullet(v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getTargetLinearVelocity() const
{
    return gmtl::fromBullet(constraint->getTranslationalLimitMotor()->m_targetVelocity);
}

void BulletDynamicsD6Joint::setTargetAngularVelocity(const gmtl::Vec3f& v)
{
    toAxes(constraint, &btRotationalLimitMotor::m_targetVelocity, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getTargetAngularVelocity() const
{
    return fromAxes(constraint, &btRotationalLimitMotor::m_targetVelocity);
}

void BulletDynamicsD6Joint::setLinearMotorEnabled(bool x, bool y, bool z)
{
    // m_enableMotor is an array inside the constraint, so these writes take effect directly. On a
    // spring constraint enableSpring writes the same flags for axes 0 to 2.
    bool* enabled = constraint->getTranslationalLimitMotor()->m_enableMotor;
    enabled[0] = x;
    enabled[1] = y;
    enabled[2] = z;
}

void BulletDynamicsD6Joint::getLinearMotorEnabled(bool& x, bool& y, bool& z) const
{
    const bool* enabled = constraint->getTranslationalLimitMotor()->m_enableMotor;
    x = enabled[0];
    y = enabled[1];
    z = enabled[2];
}

void BulletDynamicsD6Joint::setAngularMotorEnabled(bool x, bool y, bool z)
{
    constraint->getRotationalLimitMotor(0)->m_enableMotor = x;
    constraint->getRotationalLimitMotor(1)->m_enableMotor = y;
    constraint->getRotationalLimitMotor(2)->m_enableMotor = z;
}

void BulletDynamicsD6Joint::getAngularMotorEnabled(bool& x, bool& y, bool& z) const
{
    x = constraint->getRotationalLimitMotor(0)->m_enableMotor;
    y = constraint->getRotationalLimitMotor(1)->m_enableMotor;
    z = constraint->getRotationalLimitMotor(2)->m_enableMotor;
}

void BulletDynamicsD6Joint::setLinearMotorForce(const gmtl::Vec3f& v)
{
    constraint->getTranslationalLimitMotor()->m_maxMotorForce = gmtl::toBullet(v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearMotorForce() const
{
    return gmtl::fromBullet(constraint->getTranslationalLimitMotor()->m_maxMotorForce);
}

void BulletDynamicsD6Joint::setAngularMotorForce(const gmtl::Vec3f& v)
{
    toAxes(constraint, &btRotationalLimitMotor::m_maxMotorForce, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getAngularMotorForce() const
{
    return fromAxes(constraint, &btRotationalLimitMotor::m_maxMotorForce);
}

void BulletDynamicsD6Joint::setLinearCurrentDifference(const gmtl::Vec3f& v)
{
    constraint->getTranslationalLimitMotor()->m_currentLinearDiff = gmtl::toBullet(v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearCurrentDifference() const
{
    return gmtl::fromBullet(constraint->getTranslationalLimitMotor()->m_currentLinearDiff);
}

void BulletDynamicsD6Joint::setAngularPosition(const gmtl::Vec3f& v)
{
    // Bullet replaces this with the measured angle when it next evaluates the joint; writing it
    // does not turn the bodies.
    toAxes(constraint, &btRotationalLimitMotor::m_currentPosition, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getAngularPosition() const
{
    return fromAxes(constraint, &btRotationalLimitMotor::m_currentPosition);
}

void BulletDynamicsD6Joint::setLinearLimit(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper)
{
    // Lower is not compared with upper, because an inverted pair is Bullet's way of marking a free
    // axis.
    constraint->getTranslationalLimitMotor()->m_lowerLimit = gmtl::toBullet(lower);
    constraint->getTranslationalLimitMotor()->m_upperLimit = gmtl::toBullet(upper);
}

void BulletDynamicsD6Joint::getLinearLimit(gmtl::Vec3f& lower, gmtl::Vec3f& upper) const
{
    lower = gmtl::fromBullet(constraint->getTranslationalLimitMotor()->m_lowerLimit);
    upper = gmtl::fromBullet(constraint->getTranslationalLimitMotor()->m_upperLimit);
}

void BulletDynamicsD6Joint::setAngularLimit(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper)
{
    // Stored as given: writing the fields directly skips the wrapping to the range -pi to pi that
    // Bullet's own angular limit setters do.
    toAxes(constraint, &btRotationalLimitMotor::m_loLimit, lower);
    toAxes(constraint, &btRotationalLimitMotor::m_hiLimit, upper);
}

void BulletDynamicsD6Joint::getAngularLimit(gmtl::Vec3f& lower, gmtl::Vec3f& upper) const
{
    lower = fromAxes(constraint, &btRotationalLimitMotor::m_loLimit);
    upper = fromAxes(constraint, &btRotationalLimitMotor::m_hiLimit);
}

void BulletDynamicsD6Joint::setAngularDamping(const gmtl::Vec3f& v)
{
    toAxes(constraint, &btRotationalLimitMotor::m_damping, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getAngularDamping() const
{
    return fromAxes(constraint, &btRotationalLimitMotor::m_damping);
}

void BulletDynamicsD6Joint::setLinearDamping(const gmtl::Vec3f& v)
{
    // Bullet's translational motor has a single damping value, so (0.5, 0.8, 1) stores 0.5 and
    // getLinearDamping then answers (0.5, 0.5, 0.5).
    constraint->getTranslationalLimitMotor()->m_damping = v[0];
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearDamping() const
{
    const float d = constraint->getTranslationalLimitMotor()->m_damping;
    return gmtl::Vec3f(d, d, d);
}

void BulletDynamicsD6Joint::setAngularLimitSoftness(const gmtl::Vec3f& v)
{
    toAxes(constraint, &btRotationalLimitMotor::m_limitSoftness, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getAngularLimitSoftness() const
{
    return fromAxes(constraint, &btRotationalLimitMotor::m_limitSoftness);
}

void BulletDynamicsD6Joint::setLinearLimitSoftness(const gmtl::Vec3f& v)
{
    // Also one value for the three axes in Bullet; the getter spreads it over a vector.
    constraint->getTranslationalLimitMotor()->m_limitSoftness = v[0];
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearLimitSoftness() const
{
    const float s = constraint->getTranslationalLimitMotor()->m_limitSoftness;
    return gmtl::Vec3f(s, s, s);
}

void BulletDynamicsD6Joint::setTranslationalSpringDamping(const gmtl::Vec3f& v)
{
    // In Bullet's spring constraint a damping of 1 means no damping, and smaller values damp more.
    toSpringAxes(spring(), &btGeneric6DofSpringConstraint::setDamping, 0, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getTranslationalSpringDamping() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsD6Joint::setRotationalSpringDamping(const gmtl::Vec3f& v)
{
    toSpringAxes(spring(), &btGeneric6DofSpringConstraint::setDamping, 3, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getRotationalSpringDamping() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsD6Joint::setTranslationalSpringStiffness(const gmtl::Vec3f& v)
{
    toSpringAxes(spring(), &btGeneric6DofSpringConstraint::setStiffness, 0, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getTranslationalSpringStiffness() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsD6Joint::setRotationalSpringStiffness(const gmtl::Vec3f& v)
{
    toSpringAxes(spring(), &btGeneric6DofSpringConstraint::setStiffness, 3, v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getRotationalSpringStiffness() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsD6Joint::setTranslationalSpringEquilibrium(const gmtl::Vec3f& v)
{
    // setEquilibriumPoint is overloaded. The cast names the form taking an axis and a value, not
    // the ones that take the joint's current position as the rest point.
    toSpringAxes(spring(), static_cast<SpringSetter>(&btGeneric6DofSpringConstraint::setEquilibriumPoint), 0,
                 v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getTranslationalSpringEquilibrium() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsD6Joint::setRotationalSpringEquilibrium(const gmtl::Vec3f& v)
{
    toSpringAxes(spring(), static_cast<SpringSetter>(&btGeneric6DofSpringConstraint::setEquilibriumPoint), 3,
                 v);
}

gmtl::Vec3f BulletDynamicsD6Joint::getRotationalSpringEquilibrium() const
{
    return gmtl::Vec3f();
}

void BulletDynamicsD6Joint::setAngularStopERP(const gmtl::Vec3f& v)
{
    // Bullet marks the parameter as set for the axis and then uses it in place of the solver's
    // global ERP.
    setParam(BT_CONSTRAINT_STOP_ERP, v, 3);
}

gmtl::Vec3f BulletDynamicsD6Joint::getAngularStopERP() const
{
    // Bullet asserts, where its asserts are on, that the axis had this parameter set before it is
    // read.
    return getParam(BT_CONSTRAINT_STOP_ERP, 3);
}

void BulletDynamicsD6Joint::setLinearERP(const gmtl::Vec3f& v)
{
    linearERP = v;
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearERP() const
{
    return linearERP;
}

void BulletDynamicsD6Joint::setLinearStopERP(const gmtl::Vec3f& v)
{
    setParam(BT_CONSTRAINT_STOP_ERP, v, 0);
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearStopERP() const
{
    return getParam(BT_CONSTRAINT_STOP_ERP, 0);
}

void BulletDynamicsD6Joint::setLinearStopCFM(const gmtl::Vec3f& v)
{
    setParam(BT_CONSTRAINT_STOP_CFM, v, 0);
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearStopCFM() const
{
    return getParam(BT_CONSTRAINT_STOP_CFM, 0);
}

void BulletDynamicsD6Joint::setLinearCFM(const gmtl::Vec3f& v)
{
    setParam(BT_CONSTRAINT_CFM, v, 0);
}

gmtl::Vec3f BulletDynamicsD6Joint::getLinearCFM() const
{
    return getParam(BT_CONSTRAINT_CFM, 0);
}

void BulletDynamicsD6Joint::setTranslationalSpringEnabled(bool x, bool y, bool z)
{
    // enableSpring also switches the axis's motor, because Bullet's springs work by driving that
    // motor with a force computed in each step.
    if (auto* s = spring())
    {
        s->enableSpring(0, x);
        s->enableSpring(1, y);
        s->enableSpring(2, z);
    }
}

void BulletDynamicsD6Joint::setRotationalSpringEnabled(bool x, bool y, bool z)
{
    if (auto* s = spring())
    {
        s->enableSpring(3, x);
        s->enableSpring(4, y);
        s->enableSpring(5, z);
    }
}

void BulletDynamicsD6Joint::getTranslationalSpringEnabled(bool&, bool&, bool&) const {}

void BulletDynamicsD6Joint::getRotationalSpringEnabled(bool&, bool&, bool&) const {}

} // namespace quorvis::dynamics_bullet
