// The one call a physics world's loadModel makes to load a COLLADA physics model.
#pragma once

#include "dynamics/DynamicsWorld.h"

#include <string>

namespace quorvis::dynamics
{
struct DynamicsBodyFunctor;
}

namespace quorvis::dynamics_utils
{

/// Loads the file at path into world, placed by transform (world coordinates), through a
/// ColladaModelBuilder: the bodies and joints are created and added to the world. Then every joint
/// is named after its constraint and handed to functor->handleJoint, and after all joints every body gets
/// its visual node's name as target name and is handed to functor->handleBody (when functor is not null).
/// The receiver owns what it is handed; the bodies own their collision shapes.
/// Answers MODEL_LOADED when the model has rigid bodies, otherwise NO_RIGID_BODIES with an INFO message
/// "No rigid bodies in model <path>"; a file that cannot be read logs why and has no rigid bodies.
dynamics::DynamicsWorld::MODEL_LOAD_STATUS loadColladaModel(dynamics::DynamicsWorld& world,
                                                            const std::string& path,
                                                            const gmtl::Matrix44d& transform,
                                                            dynamics::DynamicsBodyFunctor* functor);

} // namespace quorvis::dynamics_utils
