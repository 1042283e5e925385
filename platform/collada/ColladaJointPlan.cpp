/*
 * Chooses the joint kind for a constraint and later applies the constraint's values to the joint
 * made from that choice. The constructor counts the unlocked axes, picks the type and turns the
 * frames; the caller creates a joint from type, spring and frames and passes it to configure. The
 * plan keeps a reference to the constraint, which must therefore outlive it. Limits use one
 * encoding throughout: both bounds zero is locked, lower above upper is free.
 */
#include "platform/collada/ColladaJointPlan.h"

#include "dynamics/DynamicsD6Joint.h"
#include "dynamics/DynamicsPrismaticJoint.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"

namespace quorvis::dynamics_utils
{

namespace
{
constexpr float halfPi = 1.57079632679489661923f;

// The comparison is exact. An axis pinned at another value, such as 0.5 to 0.5, counts as moving
// and keeps its limits.
bool isLocked(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper, unsigned axis)
{
    return lower[axis] == 0.0f && upper[axis] == 0.0f;
}

// The axes that are not locked; the index of the last one in `axis`.
int countMoving(const gmtl::Vec3f& lower, const gmtl::Vec3f& upper, int& axis)
{
    // axis stays as the caller set it when all three are locked, so it means something only for a
    // count above 0. With a count of 1 it is the one moving axis.
    int count = 0;
    for (unsigned i = 0; i < 3; ++i)
        if (!isLocked(lower, upper, i))
        {
            ++count;
            axis = int(i);
        }
    return count;
}

// The rotation that carries X onto the given axis.
gmtl::Matrix44f turnXOnto(int axis)
{
    // Axis 0 falls through both branches and gets the identity. For axis 1, (1,0,0) turns to
    // (0,1,0); for axis 2 it turns to (0,0,1).
    gmtl::Matrix44f turn;
    if (axis == 1)
        gmtl::setRot(turn, gmtl::AxisAnglef(halfPi, 0.0f, 0.0f, 1.0f));
    else if (axis == 2)
        gmtl::setRot(turn, gmtl::AxisAnglef(-halfPi, 0.0f, 1.0f, 0.0f));
    return turn;
}

// False for the free encoding, lower 1 and upper -1, and true for a range of zero width.
bool isLimited(float lower, float upper)
{
    return lower <= upper;
}
} // namespace

ColladaJointPlan::ColladaJointPlan(const ColladaConstraint& c)
    : constraint(c), type(dynamics::DynamicsJointType::D6),
      spring(c.linearStiffness > 0.0f || c.angularStiffness > 0.0f), freeAxis(-1), frameA(c.frameA),
      frameB(c.frameB)
{
    int linearAxis = -1, angularAxis = -1;
    const int linear = countMoving(c.linearLower, c.linearUpper, linearAxis);
    const int angular = countMoving(c.angularLower, c.angularUpper, angularAxis);
    // A spring needs the six-degree joint, so the type, the untouched frames and freeAxis -1 set
    // above stand, however many axes move.
    if (spring)
        return;
    // Angular limits from (0,-0.5,0) to (0,0.5,0) with all linear axes locked give linear 0,
    // angular 1 and axis 1: a revolute joint whose frames are turned. With everything locked
    // neither branch applies and the joint stays D6.
    if (linear == 0 && angular == 1)
    {
        type = dynamics::DynamicsJointType::REVOLUTE;
        freeAxis = angularAxis;
    }
    else if (linear == 1 && angular == 0)
    {
        type = dynamics::DynamicsJointType::PRISMATIC;
        freeAxis = linearAxis;
    }
    if (freeAxis > 0)
    {
        const gmtl::Matrix44f turn = turnXOnto(freeAxis);
        // Multiplying on the right turns the axes within the frame and leaves its origin in place.
        // Both frames need the same turn, otherwise their relative rotation, and with it the
        // joint's zero position, would change.
        frameA = frameA * turn;
        frameB = frameB * turn;
    }
}

void ColladaJointPlan::configure(dynamics::DynamicsJoint& joint) const
{
    const ColladaConstraint& c = constraint;
    // A failed cast gives null, and each branch below tests type and cast together. A joint of
    // another kind than planned is left as it is.
    auto* revolute = dynamic_cast<dynamics::DynamicsRevoluteJoint*>(&joint);
    auto* prismatic = dynamic_cast<dynamics::DynamicsPrismaticJoint*>(&joint);
    auto* d6 = dynamic_cast<dynamics::DynamicsD6Joint*>(&joint);
    if (type == dynamics::DynamicsJointType::REVOLUTE && revolute)
    {
        const float lower = c.angularLower[unsigned(freeAxis)], upper = c.angularUpper[unsigned(freeAxis)];
        // A free hinge gets no limit call, because its bounds are an encoding and not angles.
        if (isLimited(lower, upper))
            revolute->setAngularLimit(lower, upper);
        // A driven hinge's motor comes on at speed 0 with the file's strength, holding it until driven.
        if (c.motorImpulse > 0.0f)
            revolute->setMaxAngularMotorForce(c.motorImpulse);
    }
    else if (type == dynamics::DynamicsJointType::PRISMATIC && prismatic)
    {
        const float lower = c.linearLower[unsigned(freeAxis)], upper = c.linearUpper[unsigned(freeAxis)];
        if (isLimited(lower, upper))
            prismatic->setLinearLimit(lower, upper);
    }
    else if (type == dynamics::DynamicsJointType::D6 && d6)
    {
        // The D6 joint takes all three axes at once, with locked and free axes still in the
        // constraint's own encoding.
        d6->setLinearLimit(c.linearLower, c.linearUpper);
        d6->setAngularLimit(c.angularLower, c.angularUpper);
        if (!spring)
            return;
        // The constraint has one value per spring property, which is applied equally to X, Y and
        // Z.
        const auto all = [](float v) { return gmtl::Vec3f(v, v, v); };
        d6->setTranslationalSpringStiffness(all(c.linearStiffness));
        d6->setTranslationalSpringDamping(all(c.linearDamping));
        d6->setTranslationalSpringEquilibrium(all(c.linearTarget));
        d6->setRotationalSpringStiffness(all(c.angularStiffness));
        d6->setRotationalSpringDamping(all(c.angularDamping));
        d6->setRotationalSpringEquilibrium(all(c.angularTarget));
    }
}

} // namespace quorvis::dynamics_utils
