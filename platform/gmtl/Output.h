// Stream output of the math types, for log messages and test failures.
#pragma once

#include "platform/gmtl/EulerAngle.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/VecBase.h"

#include <ostream>

namespace gmtl
{

/// "(x, y, z)".
template <typename T, unsigned N> std::ostream& operator<<(std::ostream& out, const VecBase<T, N>& v)
{
    out << '(';
    for (unsigned i = 0; i < N; ++i)
        out << (i ? ", " : "") << v[i];
    return out << ')';
}

/// "(x, y, z, w)".
template <typename T> std::ostream& operator<<(std::ostream& out, const Quat<T>& q)
{
    return out << '(' << q[0] << ", " << q[1] << ", " << q[2] << ", " << q[3] << ')';
}

template <typename T, typename O> std::ostream& operator<<(std::ostream& out, const EulerAngle<T, O>& e)
{
    return out << '(' << e[0] << ", " << e[1] << ", " << e[2] << ')';
}

/// One line per row: "| a b c d |".
template <typename T, unsigned R, unsigned C>
std::ostream& operator<<(std::ostream& out, const Matrix<T, R, C>& m)
{
    for (unsigned r = 0; r < R; ++r)
    {
        out << '|';
        for (unsigned c = 0; c < C; ++c)
            out << ' ' << m(r, c);
        out << " |\n";
    }
    return out;
}

} // namespace gmtl
