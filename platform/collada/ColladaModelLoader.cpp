#include "platform/collada/ColladaModelLoader.h"

#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsBodyFunctor.h"
#include "dynamics/DynamicsJoint.h"
#include "logging/Logger.h"
#include "platform/collada/ColladaConverterTransformed.h"

QUORVIS_LOG_CATEGORY(dynamicsCategory, "dynamics");

namespace quorvis::dynamics_utils
{

dynamics::DynamicsWorld::MODEL_LOAD_STATUS loadColladaModel(dynamics::DynamicsWorld& world,
                                                            const std::string& path,
                                                            const gmtl::Matrix44d& transform,
                                                            dynamics::DynamicsBodyFunctor* functor)
{
    ColladaConverterTransformed converter(&world, transform);
    converter.load(path.c_str());
    dynamics::DynamicsWorld::MODEL_LOAD_STATUS status = dynamics::DynamicsWorld::MODEL_LOADED;
    if (converter.getNumRigidBodies() == 0)
    {
        QUORVIS_LOG(dynamicsCategory, LEVEL_INFO, "No rigid bodies in model " << path);
        status = dynamics::DynamicsWorld::NO_RIGID_BODIES;
    }
    for (int i = 0; i < converter.getNumConstraints(); ++i)
    {
        dynamics::DynamicsJoint* joint = converter.getConstraint(i);
        joint->setName(converter.getConstraintName(i));
        if (functor)
            functor->handleJoint(joint);
    }
    for (int i = 0; i < converter.getNumRigidBodies(); ++i)
    {
        dynamics::DynamicsBody* body = converter.getRigidBody(i);
        body->setTargetName(converter.getName(body));
        if (functor)
            functor->handleBody(body);
    }
    return status;
}

} // namespace quorvis::dynamics_utils
