// Products, conjugate, inverse, length and comparison of quaternions.
#pragma once

#include "platform/gmtl/Quat.h"
#include "platform/gmtl/VecBase.h"

#include <cmath>

namespace gmtl
{

/// result = q1 * q2 (Hamilton product): the rotation q2 followed by q1. result may alias either factor.
template <typename T> Quat<T>& mult(Quat<T>& result, const Quat<T>& q1, const Quat<T>& q2)
{
    const T x = q1[3] * q2[0] + q1[0] * q2[3] + q1[1] * q2[2] - q1[2] * q2[1];
    const T y = q1[3] * q2[1] + q1[1] * q2[3] + q1[2] * q2[0] - q1[0] * q2[2];
    const T z = q1[3] * q2[2] + q1[2] * q2[3] + q1[0] * q2[1] - q1[1] * q2[0];
    const T w = q1[3] * q2[3] - q1[0] * q2[0] - q1[1] * q2[1] - q1[2] * q2[2];
    result.set(x, y, z, w);
    return result;
}

template <typename T> Quat<T> operator*(const Quat<T>& q1, const Quat<T>& q2)
{
    Quat<T> result;
    return mult(result, q1, q2);
}

/// q = q * rhs.
template <typename T> Quat<T>& operator*=(Quat<T>& q, const Quat<T>& rhs)
{
    return mult(q, q, rhs);
}

/// All four values negated: the same rotation.
template <typename T> Quat<T> operator-(const Quat<T>& q)
{
    return Quat<T>(-q[0], -q[1], -q[2], -q[3]);
}

template <typename T> T dot(const Quat<T>& a, const Quat<T>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

template <typename T> T lengthSquared(const Quat<T>& q)
{
    return dot(q, q);
}

template <typename T> T length(const Quat<T>& q)
{
    return std::sqrt(lengthSquared(q));
}

/// Scales q to unit length in place and answers its former length; a zero quaternion stays zero.
template <typename T> T normalize(Quat<T>& q)
{
    const T len = length(q);
    if (len > T(0))
        for (T& v : q.mData)
            v /= len;
    return len;
}

template <typename T> Quat<T>& conj(Quat<T>& q)
{
    q[0] = -q[0];
    q[1] = -q[1];
    q[2] = -q[2];
    return q;
}

template <typename T> Quat<T> makeConj(Quat<T> q)
{
    return conj(q);
}

/// The multiplicative inverse (the conjugate for a unit quaternion); a zero quaternion stays zero.
template <typename T> Quat<T>& invert(Quat<T>& q)
{
    const T len2 = lengthSquared(q);
    conj(q);
    if (len2 > T(0))
        for (T& v : q.mData)
            v /= len2;
    return q;
}

template <typename T> Quat<T> makeInvert(Quat<T> q)
{
    return invert(q);
}

/// Element-wise comparison within eps.
template <typename T>
bool isEqual(const Quat<T>& a, const Quat<T>& b, const typename detail::Identity<T>::type& eps)
{
    for (unsigned i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > eps)
            return false;
    return true;
}

/// True when a and b are the same rotation within eps: equal, or equal after negating one.
template <typename T>
bool isEquiv(const Quat<T>& a, const Quat<T>& b, const typename detail::Identity<T>::type& eps)
{
    return isEqual(a, b, eps) || isEqual(a, -b, eps);
}

template <typename T> bool operator==(const Quat<T>& a, const Quat<T>& b)
{
    return isEqual(a, b, T(0));
}
template <typename T> bool operator!=(const Quat<T>& a, const Quat<T>& b)
{
    return !(a == b);
}

} // namespace gmtl
