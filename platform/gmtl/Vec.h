// Direction vectors (velocities, forces, offsets) and their common sizes.
#pragma once

#include "platform/gmtl/VecBase.h"

namespace gmtl
{

/// A direction: a Matrix44 transforms it by its rotation part only (see Xforms.h).
template <typename DATA_TYPE, unsigned SIZE> class Vec : public VecBase<DATA_TYPE, SIZE>
{
    using Base = VecBase<DATA_TYPE, SIZE>;

public:
    using Base::Base;
    Vec() = default;
    Vec(const Base& values) : Base(values) {}
};

using Vec2i = Vec<int, 2>;
using Vec2f = Vec<float, 2>;
using Vec2d = Vec<double, 2>;
using Vec3i = Vec<int, 3>;
using Vec3f = Vec<float, 3>;
using Vec3d = Vec<double, 3>;
using Vec4f = Vec<float, 4>;
using Vec4d = Vec<double, 4>;

} // namespace gmtl
