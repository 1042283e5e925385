// Length, normalisation, dot and cross products, comparison with a tolerance.
#pragma once

#include "platform/gmtl/Vec.h"

#include <cmath>

namespace gmtl
{

template <typename T, unsigned N> T dot(const VecBase<T, N>& a, const VecBase<T, N>& b)
{
    T sum = T(0);
    for (unsigned i = 0; i < N; ++i)
        sum += a[i] * b[i];
    return sum;
}

template <typename T, unsigned N> T lengthSquared(const VecBase<T, N>& v)
{
    return dot(v, v);
}

template <typename T, unsigned N> T length(const VecBase<T, N>& v)
{
    return std::sqrt(lengthSquared(v));
}

/// Scales v to unit length in place and answers its former length; a zero vector stays zero.
template <typename T, unsigned N> T normalize(VecBase<T, N>& v)
{
    const T len = length(v);
    if (len > T(0))
        v /= len;
    return len;
}

template <typename T, unsigned N> bool isNormalized(const VecBase<T, N>& v, T eps = T(0.0001))
{
    return std::abs(lengthSquared(v) - T(1)) <= eps;
}

/// Right-handed cross product a x b.
template <typename T> Vec<T, 3> cross(const VecBase<T, 3>& a, const VecBase<T, 3>& b)
{
    return Vec<T, 3>(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

/// Element-wise comparison within eps.
template <typename T, unsigned N>
bool isEqual(const VecBase<T, N>& a, const VecBase<T, N>& b, const typename detail::Identity<T>::type& eps)
{
    for (unsigned i = 0; i < N; ++i)
        if (std::abs(a[i] - b[i]) > eps)
            return false;
    return true;
}

} // namespace gmtl
