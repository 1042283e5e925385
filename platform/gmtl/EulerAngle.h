// Three rotation angles about the X, Y and Z axes.
#pragma once

#include <cstddef>

namespace gmtl
{

/// Order tag: the rotation matrix is Rx(x) * Ry(y) * Rz(z), so on a column vector Z applies first, then Y,
/// then X (equivalently X, then Y, then Z about the moving axes).
struct XYZ
{
};

/// Angles in radians, stored x, y, z whatever the order.
template <typename DATA_TYPE, typename ROT_ORDER> class EulerAngle
{
public:
    using DataType = DATA_TYPE;
    using Order = ROT_ORDER;

    EulerAngle() : mData{DATA_TYPE(0), DATA_TYPE(0), DATA_TYPE(0)} {}
    EulerAngle(DATA_TYPE x, DATA_TYPE y, DATA_TYPE z) : mData{x, y, z} {}

    DATA_TYPE& operator[](std::size_t i) { return mData[i]; }
    const DATA_TYPE& operator[](std::size_t i) const { return mData[i]; }
    const DATA_TYPE* getData() const { return mData; }

    DATA_TYPE mData[3];
};

using EulerAngleXYZf = EulerAngle<float, XYZ>;
using EulerAngleXYZd = EulerAngle<double, XYZ>;

} // namespace gmtl
