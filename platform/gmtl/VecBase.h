// Fixed-size storage and arithmetic shared by vectors and points.
#pragma once

#include <cstddef>

namespace gmtl
{

namespace detail
{
// Keeps a scalar argument out of template deduction, so that v * 2 works for a double vector.
template <typename T> struct Identity
{
    using type = T;
};
} // namespace detail

/// N values of type T, zero on construction. Vec and Point derive from it; arithmetic on either answers a
/// VecBase, which converts back to both.
template <typename DATA_TYPE, unsigned SIZE> class VecBase
{
public:
    using DataType = DATA_TYPE;
    enum Params
    {
        Size = SIZE
    };

    VecBase()
    {
        for (unsigned i = 0; i < SIZE; ++i)
            mData[i] = DATA_TYPE(0);
    }
    VecBase(DATA_TYPE x, DATA_TYPE y)
    {
        static_assert(SIZE == 2, "two values need a two-element vector");
        set(x, y);
    }
    VecBase(DATA_TYPE x, DATA_TYPE y, DATA_TYPE z)
    {
        static_assert(SIZE == 3, "three values need a three-element vector");
        set(x, y, z);
    }
    VecBase(DATA_TYPE x, DATA_TYPE y, DATA_TYPE z, DATA_TYPE w)
    {
        static_assert(SIZE == 4, "four values need a four-element vector");
        set(x, y, z, w);
    }
    /// Element-wise conversion from another scalar type (float <-> double); explicit so precision is never
    /// lost by accident.
    template <typename OTHER> explicit VecBase(const VecBase<OTHER, SIZE>& other)
    {
        for (unsigned i = 0; i < SIZE; ++i)
            mData[i] = static_cast<DATA_TYPE>(other[i]);
    }

    void set(DATA_TYPE x, DATA_TYPE y)
    {
        static_assert(SIZE >= 2, "vector too small");
        mData[0] = x;
        mData[1] = y;
    }
    void set(DATA_TYPE x, DATA_TYPE y, DATA_TYPE z)
    {
        static_assert(SIZE >= 3, "vector too small");
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
    }
    void set(DATA_TYPE x, DATA_TYPE y, DATA_TYPE z, DATA_TYPE w)
    {
        static_assert(SIZE >= 4, "vector too small");
        mData[0] = x;
        mData[1] = y;
        mData[2] = z;
        mData[3] = w;
    }
    /// Copies SIZE values from data.
    void set(const DATA_TYPE* data)
    {
        for (unsigned i = 0; i < SIZE; ++i)
            mData[i] = data[i];
    }

    DATA_TYPE& operator[](std::size_t i) { return mData[i]; }
    const DATA_TYPE& operator[](std::size_t i) const { return mData[i]; }
    DATA_TYPE* getData() { return mData; }
    const DATA_TYPE* getData() const { return mData; }

    VecBase& operator+=(const VecBase& rhs)
    {
        for (unsigned i = 0; i < SIZE; ++i)
            mData[i] += rhs.mData[i];
        return *this;
    }
    VecBase& operator-=(const VecBase& rhs)
    {
        for (unsigned i = 0; i < SIZE; ++i)
            mData[i] -= rhs.mData[i];
        return *this;
    }
    VecBase& operator*=(DATA_TYPE s)
    {
        for (unsigned i = 0; i < SIZE; ++i)
            mData[i] *= s;
        return *this;
    }
    VecBase& operator/=(DATA_TYPE s)
    {
        for (unsigned i = 0; i < SIZE; ++i)
            mData[i] /= s;
        return *this;
    }

    DATA_TYPE mData[SIZE];
};

template <typename T, unsigned N> VecBase<T, N> operator+(VecBase<T, N> lhs, const VecBase<T, N>& rhs)
{
    return lhs += rhs;
}
template <typename T, unsigned N> VecBase<T, N> operator-(VecBase<T, N> lhs, const VecBase<T, N>& rhs)
{
    return lhs -= rhs;
}
template <typename T, unsigned N> VecBase<T, N> operator-(const VecBase<T, N>& v)
{
    VecBase<T, N> result;
    for (unsigned i = 0; i < N; ++i)
        result[i] = -v[i];
    return result;
}
template <typename T, unsigned N>
VecBase<T, N> operator*(VecBase<T, N> v, const typename detail::Identity<T>::type& s)
{
    return v *= s;
}
template <typename T, unsigned N>
VecBase<T, N> operator*(const typename detail::Identity<T>::type& s, VecBase<T, N> v)
{
    return v *= s;
}
template <typename T, unsigned N>
VecBase<T, N> operator/(VecBase<T, N> v, const typename detail::Identity<T>::type& s)
{
    return v /= s;
}

/// Exact element-wise equality.
template <typename T, unsigned N> bool operator==(const VecBase<T, N>& lhs, const VecBase<T, N>& rhs)
{
    for (unsigned i = 0; i < N; ++i)
        if (lhs[i] != rhs[i])
            return false;
    return true;
}
template <typename T, unsigned N> bool operator!=(const VecBase<T, N>& lhs, const VecBase<T, N>& rhs)
{
    return !(lhs == rhs);
}

} // namespace gmtl
