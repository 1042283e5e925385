// Positions and their common sizes.
#pragma once

#include "platform/gmtl/VecBase.h"

namespace gmtl
{

/// A position: a Matrix44 transforms it by rotation and translation (see Xforms.h).
template <typename DATA_TYPE, unsigned SIZE> class Point : public VecBase<DATA_TYPE, SIZE>
{
    using Base = VecBase<DATA_TYPE, SIZE>;

public:
    using Base::Base;
    Point() = default;
    Point(const Base& values) : Base(values) {}
};

using Point2f = Point<float, 2>;
using Point2d = Point<double, 2>;
using Point3f = Point<float, 3>;
using Point3d = Point<double, 3>;

} // namespace gmtl
