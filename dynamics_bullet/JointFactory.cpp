/*
 * Turns a joint kind and two frames into a Bullet constraint wrapped in a joint object. The public
 * entry converts the frames and fetches the rigid bodies, a local helper picks the constraint, and
 * the entry then switches feedback on for the joint that came back. Neither step adds the joint to
 * the world, which remains a separate call.
 */
#include "dynamics_bullet/JointFactory.h"

#include "dynamics_bullet/BulletDynamicsBody.h"
#include "dynamics_bullet/BulletDynamicsConeTwistJoint.h"
#include "dynamics_bullet/BulletDynamicsD6Joint.h"
#include "dynamics_bullet/BulletDynamicsPrismaticJoint.h"
#include "dynamics_bullet/BulletDynamicsRevoluteJoint.h"
#include "logging/Logger.h"
#include "platform/gmtl/BulletConvert.h"
#include "platform/gmtl/Generate.h"

#include <btBulletDynamicsCommon.h>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_bullet
{

namespace
{
dynamics::DynamicsJoint* makeJoint(BulletDynamicsWorld* world, dynamics::DynamicsJointType::Enum type,
                                   bool spring, btRigidBody& a, const btTransform& frameA, btRigidBody& b,
                                   const btTransform& frameB)
{
    using Type = dynamics::DynamicsJointType;
    // The spring flag is tested before the kind, so REVOLUTE with spring set gives a six-degree
    // joint with springs on all axes, not a hinge.
    if (spring)
    {
        auto* constraint = new btGeneric6DofSpringConstraint(a, b, frameA, frameB, true);
        auto* joint = new BulletDynamicsD6Joint(constraint, world);
        joint->setTranslationalSpringEnabled(true, true, true);
        joint->setRotationalSpringEnabled(true, true, true);
        return joint;
    }
    switch (type)
    {
    case Type::D6:
        return new BulletDynamicsD6Joint(new btGeneric6DofConstraint(a, b, frameA, frameB, true), world);
    case Type::PRISMATIC:
        return new BulletDynamicsPrismaticJoint(new btSliderConstraint(a, b, frameA, frameB, true), world);
    case Type::REVOLUTE:
    {
        // Bullet's hinge turns about the frames' Z axis; a quarter turn about Y makes it their X axis.
        const btTransform quarterY(btQuaternion(btVector3(0.0f, 1.0f, 0.0f), SIMD_HALF_PI));
        // The turn is multiplied on the right, so it acts inside each frame: Z (0, 0, 1) lands on
        // the frame's X (1, 0, 0), while the frame's origin stays put. Both frames need it, or the
        // two hinge axes would disagree by 90 degrees.
        return new BulletDynamicsRevoluteJoint(
            new btHingeConstraint(a, b, frameA * quarterY, frameB * quarterY, true), world);
    }
    case Type::CONE_TWIST:
        return new BulletDynamicsConeTwistJoint(new btConeTwistConstraint(a, b, frameA, frameB), world);
    }
    // Reached for a value outside the four kinds, before any constraint has been allocated.
    return nullptr;
}
} // namespace

dynamics::DynamicsJoint* JointFactory::create(BulletDynamicsWorld* world,
                                              dynamics::DynamicsJointType::Enum type, bool spring,
                                              BulletDynamicsBody& a, const gmtl::Matrix44f& frameA,
                                              BulletDynamicsBody& b, const gmtl::Matrix44f& frameB)
{
    dynamics::DynamicsJoint* joint =
        makeJoint(world, type, spring, *a.getRigidBody(), gmtl::toBulletRigid(frameA), *b.getRigidBody(),
                  gmtl::toBulletRigid(frameB));
    if (!joint)
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "createJoint: unknown joint type " << int(type));
        return nullptr;
    }
    joint->setFeedbackEnabled(true);
    return joint;
}

} // namespace quorvis::dynamics_bullet
