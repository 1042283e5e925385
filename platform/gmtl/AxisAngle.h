// A rotation by an angle about an axis.
#pragma once

#include "platform/gmtl/Vec.h"

namespace gmtl
{

/// Angle in radians about an axis (normalised when the rotation is made, so it need not be unit).
template <typename DATA_TYPE> class AxisAngle
{
public:
    using DataType = DATA_TYPE;

    AxisAngle() : mAngle(0), mAxis(DATA_TYPE(1), DATA_TYPE(0), DATA_TYPE(0)) {}
    AxisAngle(DATA_TYPE angle, const Vec<DATA_TYPE, 3>& axis) : mAngle(angle), mAxis(axis) {}
    AxisAngle(DATA_TYPE angle, DATA_TYPE x, DATA_TYPE y, DATA_TYPE z) : mAngle(angle), mAxis(x, y, z) {}

    DATA_TYPE getAngle() const { return mAngle; }
    const Vec<DATA_TYPE, 3>& getAxis() const { return mAxis; }

private:
    DATA_TYPE mAngle;
    Vec<DATA_TYPE, 3> mAxis;
};

using AxisAnglef = AxisAngle<float>;
using AxisAngled = AxisAngle<double>;

} // namespace gmtl
