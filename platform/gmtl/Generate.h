// Building and reading translations and rotations: matrices, quaternions, axis-angles and XYZ Euler angles.
#pragma once

#include "platform/gmtl/AxisAngle.h"
#include "platform/gmtl/EulerAngle.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Point.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/QuatOps.h"
#include "platform/gmtl/Vec.h"
#include "platform/gmtl/VecOps.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace gmtl
{

namespace detail
{
template <typename T> struct IsMatrix : std::false_type
{
};
template <typename T, unsigned R, unsigned C> struct IsMatrix<Matrix<T, R, C>> : std::true_type
{
};

// Adds a kind to the state of a matrix that was changed in a known way.
template <typename T, unsigned R, unsigned C> void addState(Matrix<T, R, C>& m, int kind)
{
    using M = Matrix<T, R, C>;
    if (m.mState & (M::FULL | M::XFORM_ERROR))
        return;
    m.mState = (m.mState & ~int(M::IDENTITY)) | kind;
}

template <typename T, unsigned R, unsigned C> void setRotation3x3(Matrix<T, R, C>& m, const T (&rowMajor)[9])
{
    static_assert(R >= 3 && C >= 3, "a rotation needs at least a 3x3 matrix");
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 3; ++c)
            m.mData[c * R + r] = rowMajor[r * 3 + c];
    addState(m, Matrix<T, R, C>::ORTHOGONAL);
}
} // namespace detail

// ---- translation ----

/// Replaces the translation of m (elements 12, 13, 14) by t; the rest of m is kept.
template <typename T> Matrix<T, 4, 4>& setTrans(Matrix<T, 4, 4>& m, const VecBase<T, 3>& t)
{
    m.mData[12] = t[0];
    m.mData[13] = t[1];
    m.mData[14] = t[2];
    detail::addState(m, Matrix<T, 4, 4>::TRANS);
    return m;
}

/// makeTrans<Matrix44d>(vec): a pure translation. makeTrans<Vec3d>(matrix) or <Point3d>: its translation.
template <typename TARGET, typename SOURCE> TARGET makeTrans(const SOURCE& src)
{
    static_assert(std::is_same<typename TARGET::DataType, typename SOURCE::DataType>::value,
                  "makeTrans does not change precision");
    TARGET result;
    if constexpr (detail::IsMatrix<TARGET>::value)
        setTrans(result, src);
    else
        result.set(src.mData[12], src.mData[13], src.mData[14]);
    return result;
}

// ---- rotation into a matrix (upper-left 3x3; translation and last row kept) ----

/// The rotation of q; a non-unit q is treated as its normalised form, a zero q as no rotation.
template <typename T, unsigned R, unsigned C> Matrix<T, R, C>& setRot(Matrix<T, R, C>& m, const Quat<T>& q)
{
    const T len2 = lengthSquared(q);
    const T s = len2 > T(0) ? T(2) / len2 : T(0);
    const T x = q[0], y = q[1], z = q[2], w = q[3];
    const T xx = x * x * s, yy = y * y * s, zz = z * z * s;
    const T xy = x * y * s, xz = x * z * s, yz = y * z * s;
    const T wx = w * x * s, wy = w * y * s, wz = w * z * s;
    const T rot[9] = {T(1) - (yy + zz), xy - wz,          xz + wy, //
                      xy + wz,          T(1) - (xx + zz), yz - wx, //
                      xz - wy,          yz + wx,          T(1) - (xx + yy)};
    detail::setRotation3x3(m, rot);
    return m;
}

/// The rotation Rx(e[0]) * Ry(e[1]) * Rz(e[2]).
template <typename T, unsigned R, unsigned C>
Matrix<T, R, C>& setRot(Matrix<T, R, C>& m, const EulerAngle<T, XYZ>& e)
{
    const T cx = std::cos(e[0]), sx = std::sin(e[0]);
    const T cy = std::cos(e[1]), sy = std::sin(e[1]);
    const T cz = std::cos(e[2]), sz = std::sin(e[2]);
    const T rot[9] = {cy * cz,
                      -cy * sz,
                      sy, //
                      cx * sz + sx * sy * cz,
                      cx * cz - sx * sy * sz,
                      -sx * cy, //
                      sx * sz - cx * sy * cz,
                      sx * cz + cx * sy * sz,
                      cx * cy};
    detail::setRotation3x3(m, rot);
    return m;
}

// ---- rotations into a quaternion ----

/// The rotation part of m (assumed orthonormal) by the trace method: from the trace when it is positive,
/// otherwise from the largest diagonal element.
template <typename T, unsigned R, unsigned C> Quat<T>& set(Quat<T>& q, const Matrix<T, R, C>& m)
{
    static_assert(R >= 3 && C >= 3, "a rotation needs at least a 3x3 matrix");
    const T trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > T(0))
    {
        T s = std::sqrt(trace + T(1));
        q[3] = s * T(0.5);
        s = T(0.5) / s;
        q[0] = (m(2, 1) - m(1, 2)) * s;
        q[1] = (m(0, 2) - m(2, 0)) * s;
        q[2] = (m(1, 0) - m(0, 1)) * s;
        return q;
    }
    static const unsigned next[3] = {1, 2, 0};
    unsigned i = 0;
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    const unsigned j = next[i];
    const unsigned k = next[j];
    T s = std::sqrt(m(i, i) - (m(j, j) + m(k, k)) + T(1));
    q[i] = s * T(0.5);
    if (s != T(0))
        s = T(0.5) / s;
    q[3] = (m(k, j) - m(j, k)) * s;
    q[j] = (m(j, i) + m(i, j)) * s;
    q[k] = (m(k, i) + m(i, k)) * s;
    return q;
}

/// The rotation by a's angle about its axis; a zero axis gives the identity.
template <typename T> Quat<T>& set(Quat<T>& q, const AxisAngle<T>& a)
{
    Vec<T, 3> axis = a.getAxis();
    if (normalize(axis) == T(0))
    {
        q = Quat<T>();
        return q;
    }
    const T half = a.getAngle() * T(0.5);
    const T s = std::sin(half);
    q.set(axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half));
    return q;
}

/// qx * qy * qz: the same rotation as setRot(matrix, e).
template <typename T> Quat<T>& set(Quat<T>& q, const EulerAngle<T, XYZ>& e)
{
    const T hx = e[0] * T(0.5), hy = e[1] * T(0.5), hz = e[2] * T(0.5);
    const Quat<T> qx(std::sin(hx), T(0), T(0), std::cos(hx));
    const Quat<T> qy(T(0), std::sin(hy), T(0), std::cos(hy));
    const Quat<T> qz(T(0), T(0), std::sin(hz), std::cos(hz));
    q = qx * qy * qz;
    return q;
}

/// The rotation of an axis-angle into a matrix, through its quaternion.
template <typename T, unsigned R, unsigned C>
Matrix<T, R, C>& setRot(Matrix<T, R, C>& m, const AxisAngle<T>& a)
{
    Quat<T> q;
    return setRot(m, set(q, a));
}

// ---- Euler angles from a matrix ----

/// The XYZ angles of m's rotation part (assumed orthonormal), y in [-pi/2, pi/2]. At y = +-pi/2 (gimbal
/// lock) z is 0 and the whole rotation about the remaining axis goes into x.
template <typename T, unsigned R, unsigned C>
EulerAngle<T, XYZ>& set(EulerAngle<T, XYZ>& e, const Matrix<T, R, C>& m)
{
    const T sy = std::clamp(m(0, 2), T(-1), T(1));
    const T cy = std::sqrt(m(0, 0) * m(0, 0) + m(0, 1) * m(0, 1));
    e[1] = std::asin(sy);
    if (cy > std::numeric_limits<T>::epsilon() * T(16))
    {
        e[0] = std::atan2(-m(1, 2), m(2, 2));
        e[2] = std::atan2(-m(0, 1), m(0, 0));
    }
    else
    {
        e[0] = std::atan2(m(2, 1), m(1, 1));
        e[2] = T(0);
    }
    return e;
}

/// makeRot<Matrix44d>(quat, axis-angle or Euler angles): that rotation, no translation.
/// makeRot<Quatd>(matrix, axis-angle or Euler angles) and makeRot<EulerAngleXYZd>(matrix): the rotation.
template <typename TARGET, typename SOURCE> TARGET makeRot(const SOURCE& src)
{
    static_assert(std::is_same<typename TARGET::DataType, typename SOURCE::DataType>::value,
                  "makeRot does not change precision");
    TARGET result;
    if constexpr (detail::IsMatrix<TARGET>::value)
        setRot(result, src);
    else
        set(result, src);
    return result;
}

} // namespace gmtl
