// The Collada converter that places the whole model by a world transform.
#pragma once

#include "platform/collada/ColladaConverter.h"

namespace quorvis::dynamics_utils
{

class ColladaConverterTransformed : public ColladaConverter
{
public:
    /// Bodies land at transform (world coordinates, rotation and translation) times their pose in the file.
    ColladaConverterTransformed(dynamics::DynamicsWorld* world, const gmtl::Matrix44d& transform)
        : ColladaConverter(world, transform)
    {
    }
};

} // namespace quorvis::dynamics_utils
