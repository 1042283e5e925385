// A Collada converter that places the model at a world transform.
#pragma once

#include "platform/dynamics_utils/ColladaConverter.h"
#include "platform/gmtl/Matrix.h"

namespace quorvis::dynamics_utils
{

class ColladaConverterTransformed : public ColladaConverter
{
public:
    ColladaConverterTransformed(dynamics::DynamicsWorld* world, const gmtl::Matrix44d& transform);

    const gmtl::Matrix44d& getTransform() const { return transform; }

protected:
    gmtl::Matrix44d getPlacement() const override { return transform; }

private:
    gmtl::Matrix44d transform;
};

} // namespace quorvis::dynamics_utils
