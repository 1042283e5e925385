// Rotation quaternions stored x, y, z, w.
#pragma once

#include <cstddef>

namespace gmtl
{

/// A quaternion x*i + y*j + z*k + w, stored in that order in mData; a new one is the identity (0, 0, 0, 1).
template <typename DATA_TYPE> class Quat
{
public:
    using DataType = DATA_TYPE;
    enum Index
    {
        Xi = 0,
        Yi = 1,
        Zi = 2,
        Wi = 3
    };

    Quat() : mData{DATA_TYPE(0), DATA_TYPE(0), DATA_TYPE(0), DATA_TYPE(1)} {}
    Quat(DATA_TYPE x, DATA_TYPE y, DATA_TYPE z, DATA_TYPE w) : mData{x, y, z, w} {}
    /// Element-wise conversion from another scalar type (float <-> double).
    template <typename OTHER>
    explicit Quat(const Quat<OTHER>& other)
        : mData{static_cast<DATA_TYPE>(other[0]), static_cast<DATA_TYPE>(other[1]),
                static_cast<DATA_TYPE>(other[2]), static_cast<DATA_TYPE>(other[3])}
    {
    }

    void set(DATA_TYPE x, DATA_TYPE y, DATA_TYPE z, DATA_TYPE w)
    {
        mData[Xi] = x;
        mData[Yi] = y;
        mData[Zi] = z;
        mData[Wi] = w;
    }

    DATA_TYPE& operator[](std::size_t i) { return mData[i]; }
    const DATA_TYPE& operator[](std::size_t i) const { return mData[i]; }
    DATA_TYPE* getData() { return mData; }
    const DATA_TYPE* getData() const { return mData; }

    DATA_TYPE mData[4];
};

using Quatf = Quat<float>;
using Quatd = Quat<double>;

} // namespace gmtl
