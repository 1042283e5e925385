/*
 * Keeps its own copy of the given placement, so later changes to the caller's matrix do not reach
 * it.
 */
#include "platform/dynamics_utils/ColladaConverterTransformed.h"

namespace quorvis::dynamics_utils
{

ColladaConverterTransformed::ColladaConverterTransformed(dynamics::DynamicsWorld* world,
                                                         const gmtl::Matrix44d& transform)
    : ColladaConverter(world), transform(transform)
{
}

} // namespace quorvis::dynamics_utils
