/*
 * Loads one COLLADA model through a temporary ColladaModelBuilder, then names the new joints and
 * bodies and offers them to the functor. The builder's lists drive everything after the load,
 * including the status. It deletes nothing when it goes out of scope, so the created objects
 * outlive this call.
 */
#include "platform/collada/ColladaModelLoader.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsJoint.h"
#include "logging/Logger.h"
#include "platform/collada/ColladaModelBuilder.h"

QUORVIS_LOG_CATEGORY(dynamicsCategory, "dynamics");

namespace quorvis::dynamics_utils
{

dynamics::DynamicsWorld::MODEL_LOAD_STATUS loadColladaModel(dynamics::DynamicsWorld& world,
                                                            const std::string& path,
                                                            const gmtl::Matrix44d& transform,
                                                            dynamics::DynamicsBodyFunctor* functor)
{
    ColladaModelBuilder builder(&world, transform);
    // The result is not needed: a failed load leaves the lists empty, so it is reported as
    // NO_RIGID_BODIES and both loops below do nothing.
    builder.load(path.c_str());
    dynamics::DynamicsWorld::MODEL_LOAD_STATUS status = dynamics::DynamicsWorld::MODEL_LOADED;
    if (builder.getNumRigidBodies() == 0)
    {
        QUORVIS_LOG(dynamicsCategory, LEVEL_INFO, "No rigid bodies in model " << path);
        status = dynamics::DynamicsWorld::NO_RIGID_BODIES;
    }
    for (int i = 0; i < builder.getNumConstraints(); ++i)
    {
        dynamics::DynamicsJoint* joint = builder.getConstraint(i);
        // The name is set before the hand-over, so the functor can already identify the joint by
        // it. Bodies follow the same order below.
        joint->setName(builder.getConstraintName(i));
        if (functor)
            functor->handleJoint(joint);
    }
    for (int i = 0; i < builder.getNumRigidBodies(); ++i)
    {
        dynamics::DynamicsBody* body = builder.getRigidBody(i);
        // The lookup works because the builder still holds the lists of this load.
        body->setTargetName(builder.getName(body));
        if (functor)
            functor->handleBody(body);
    }
    return status;
}

} // namespace quorvis::dynamics_utils
