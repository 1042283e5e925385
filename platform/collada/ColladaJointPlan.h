// Which joint a COLLADA constraint becomes, with the frames that joint kind expects.
#pragma once

#include "dynamics/Types.h"
#include "platform/collada/ColladaScene.h"

namespace quorvis::dynamics
{
class DynamicsJoint;
}

namespace quorvis::dynamics_utils
{

/// A constraint with every linear axis locked and one angle not locked is revolute; one with only one
/// linear axis not locked is prismatic; any other, or one with a spring, is six-degree-of-freedom (a spring
/// joint for a spring). Revolute and prismatic joints turn and slide about the X axis of their frames, so
/// their frames are turned to put X on the constraint's free axis: Y by +90 degrees about Z, Z by -90
/// degrees about Y. The angle keeps its sign and so the limits stay as the file gives them.
struct ColladaJointPlan
{
    explicit ColladaJointPlan(const ColladaConstraint& constraint);

    /// Sets the limits and springs of joint, made as type and spring say, from the constraint, and the
    /// motor strength of a driven revolute joint (its motor then holds it at speed 0).
    void configure(dynamics::DynamicsJoint& joint) const;

    const ColladaConstraint& constraint;
    dynamics::DynamicsJointType::Enum type;
    bool spring;
    /// 0, 1 or 2: the X, Y or Z axis of the constraint frame that a revolute or prismatic joint moves
    /// about; -1 for a six-degree-of-freedom joint.
    int freeAxis;
    gmtl::Matrix44f frameA;
    gmtl::Matrix44f frameB;
};

} // namespace quorvis::dynamics_utils
