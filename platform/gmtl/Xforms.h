// Applying matrices and quaternions to vectors and points.
#pragma once

#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Point.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/Vec.h"
#include "platform/gmtl/VecOps.h"

namespace gmtl
{

/// result = the rotation (and scale) part of m applied to v; translation does not move a direction.
template <typename T> Vec<T, 3>& xform(Vec<T, 3>& result, const Matrix<T, 4, 4>& m, const VecBase<T, 3>& v)
{
    const Vec<T, 3> in(v);
    for (unsigned r = 0; r < 3; ++r)
        result[r] = m(r, 0) * in[0] + m(r, 1) * in[1] + m(r, 2) * in[2];
    return result;
}

/// result = m applied to p as an affine transform (rotation, scale and translation; the last row of m is
/// not used).
template <typename T>
Point<T, 3>& xform(Point<T, 3>& result, const Matrix<T, 4, 4>& m, const VecBase<T, 3>& p)
{
    const Point<T, 3> in(p);
    for (unsigned r = 0; r < 3; ++r)
        result[r] = m(r, 0) * in[0] + m(r, 1) * in[1] + m(r, 2) * in[2] + m(r, 3);
    return result;
}

template <typename T> Vec<T, 3> operator*(const Matrix<T, 4, 4>& m, const Vec<T, 3>& v)
{
    Vec<T, 3> result;
    return xform(result, m, v);
}

template <typename T> Point<T, 3> operator*(const Matrix<T, 4, 4>& m, const Point<T, 3>& p)
{
    Point<T, 3> result;
    return xform(result, m, p);
}

/// result = v rotated by the unit quaternion q (q v q*).
template <typename T> Vec<T, 3>& xform(Vec<T, 3>& result, const Quat<T>& q, const VecBase<T, 3>& v)
{
    const Vec<T, 3> axis(q[0], q[1], q[2]);
    const Vec<T, 3> in(v);
    const Vec<T, 3> t = cross(axis, in) * T(2);
    result = in + t * q[3] + cross(axis, t);
    return result;
}

template <typename T> Vec<T, 3> operator*(const Quat<T>& q, const Vec<T, 3>& v)
{
    Vec<T, 3> result;
    return xform(result, q, v);
}

template <typename T> Point<T, 3> operator*(const Quat<T>& q, const Point<T, 3>& p)
{
    Vec<T, 3> result;
    return Point<T, 3>(xform(result, q, p));
}

} // namespace gmtl
