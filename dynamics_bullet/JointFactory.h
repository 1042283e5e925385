// Makes the joint kinds on their Bullet constraints.
#pragma once

#include "dynamics/Types.h"
#include "platform/gmtl/Matrix.h"

namespace quorvis::dynamics
{
class DynamicsJoint;
}

namespace quorvis::dynamics_bullet
{

class BulletDynamicsBody;
class BulletDynamicsWorld;

struct JointFactory
{
    /// A new joint with feedback on, not in the world; null (logged) for an unknown kind or bodies
    /// without a shape.
    static dynamics::DynamicsJoint* create(BulletDynamicsWorld* world, dynamics::DynamicsJointType::Enum type,
                                           bool spring, BulletDynamicsBody& a, const gmtl::Matrix44f& frameA,
                                           BulletDynamicsBody& b, const gmtl::Matrix44f& frameB);
};

} // namespace quorvis::dynamics_bullet
