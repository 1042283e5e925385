// Identity, products, transpose, inverse and comparison of matrices.
#pragma once

#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/VecBase.h"

#include <cmath>
#include <utility>

namespace gmtl
{

namespace detail
{
// What is known about a product: identity factors drop out, otherwise the kinds add up.
inline int combineStates(int lhs, int rhs)
{
    enum
    {
        Identity = 1,
        Full = 64,
        Error = 128
    };
    if ((lhs | rhs) & Error)
        return Error;
    if (lhs == Identity)
        return rhs;
    if (rhs == Identity)
        return lhs;
    if ((lhs | rhs) & Full)
        return Full;
    return (lhs | rhs) & ~Identity;
}
} // namespace detail

template <typename T, unsigned R, unsigned C> Matrix<T, R, C>& identity(Matrix<T, R, C>& m)
{
    m = Matrix<T, R, C>();
    return m;
}

/// result = lhs * rhs (rhs applies first to a column vector). result may alias either factor.
template <typename T, unsigned R, unsigned K, unsigned C>
Matrix<T, R, C>& mult(Matrix<T, R, C>& result, const Matrix<T, R, K>& lhs, const Matrix<T, K, C>& rhs)
{
    Matrix<T, R, C> product;
    for (unsigned r = 0; r < R; ++r)
        for (unsigned c = 0; c < C; ++c)
        {
            T sum = T(0);
            for (unsigned k = 0; k < K; ++k)
                sum += lhs.mData[k * R + r] * rhs.mData[c * K + k];
            product.mData[c * R + r] = sum;
        }
    product.mState = detail::combineStates(lhs.mState, rhs.mState);
    result = product;
    return result;
}

template <typename T, unsigned R, unsigned K, unsigned C>
Matrix<T, R, C> operator*(const Matrix<T, R, K>& lhs, const Matrix<T, K, C>& rhs)
{
    Matrix<T, R, C> result;
    return mult(result, lhs, rhs);
}

/// m = m * rhs.
template <typename T, unsigned N> Matrix<T, N, N>& postMult(Matrix<T, N, N>& m, const Matrix<T, N, N>& rhs)
{
    return mult(m, m, rhs);
}

/// m = lhs * m.
template <typename T, unsigned N> Matrix<T, N, N>& preMult(Matrix<T, N, N>& m, const Matrix<T, N, N>& lhs)
{
    return mult(m, lhs, m);
}

/// m = m * rhs, as postMult.
template <typename T, unsigned N> Matrix<T, N, N>& operator*=(Matrix<T, N, N>& m, const Matrix<T, N, N>& rhs)
{
    return postMult(m, rhs);
}

template <typename T, unsigned N> Matrix<T, N, N>& transpose(Matrix<T, N, N>& m)
{
    for (unsigned r = 0; r < N; ++r)
        for (unsigned c = r + 1; c < N; ++c)
            std::swap(m.mData[c * N + r], m.mData[r * N + c]);
    return m;
}

template <typename T, unsigned N> Matrix<T, N, N> makeTranspose(Matrix<T, N, N> m)
{
    return transpose(m);
}

/// result = the inverse of src, by Gauss-Jordan elimination with partial pivoting. A singular src leaves
/// result's values unchanged and sets XFORM_ERROR in its state. result may alias src.
template <typename T, unsigned N> Matrix<T, N, N>& invert(Matrix<T, N, N>& result, const Matrix<T, N, N>& src)
{
    if (src.mState == Matrix<T, N, N>::IDENTITY)
    {
        result = src;
        return result;
    }
    T a[N][N];
    T inv[N][N];
    for (unsigned r = 0; r < N; ++r)
        for (unsigned c = 0; c < N; ++c)
        {
            a[r][c] = src.mData[c * N + r];
            inv[r][c] = T(r == c ? 1 : 0);
        }
    for (unsigned col = 0; col < N; ++col)
    {
        unsigned pivot = col;
        for (unsigned r = col + 1; r < N; ++r)
            if (std::abs(a[r][col]) > std::abs(a[pivot][col]))
                pivot = r;
        if (a[pivot][col] == T(0))
        {
            result.mState |= Matrix<T, N, N>::XFORM_ERROR;
            return result;
        }
        for (unsigned c = 0; c < N; ++c)
        {
            std::swap(a[col][c], a[pivot][c]);
            std::swap(inv[col][c], inv[pivot][c]);
        }
        const T scale = T(1) / a[col][col];
        for (unsigned c = 0; c < N; ++c)
        {
            a[col][c] *= scale;
            inv[col][c] *= scale;
        }
        for (unsigned r = 0; r < N; ++r)
        {
            if (r == col || a[r][col] == T(0))
                continue;
            const T factor = a[r][col];
            for (unsigned c = 0; c < N; ++c)
            {
                a[r][c] -= factor * a[col][c];
                inv[r][c] -= factor * inv[col][c];
            }
        }
    }
    const int state = src.mState;
    for (unsigned r = 0; r < N; ++r)
        for (unsigned c = 0; c < N; ++c)
            result.mData[c * N + r] = inv[r][c];
    result.mState = state;
    return result;
}

/// Inverts m in place (see invert(result, src)).
template <typename T, unsigned N> Matrix<T, N, N>& invert(Matrix<T, N, N>& m)
{
    return invert(m, m);
}

template <typename T, unsigned N> Matrix<T, N, N> makeInvert(const Matrix<T, N, N>& m)
{
    Matrix<T, N, N> result;
    return invert(result, m);
}

/// Element-wise comparison within eps (the state is not compared).
template <typename T, unsigned R, unsigned C>
bool isEqual(const Matrix<T, R, C>& a, const Matrix<T, R, C>& b,
             const typename detail::Identity<T>::type& eps)
{
    for (unsigned i = 0; i < R * C; ++i)
        if (std::abs(a.mData[i] - b.mData[i]) > eps)
            return false;
    return true;
}

/// Exact element-wise equality (the state is not compared).
template <typename T, unsigned R, unsigned C>
bool operator==(const Matrix<T, R, C>& a, const Matrix<T, R, C>& b)
{
    return isEqual(a, b, T(0));
}
template <typename T, unsigned R, unsigned C>
bool operator!=(const Matrix<T, R, C>& a, const Matrix<T, R, C>& b)
{
    return !(a == b);
}

} // namespace gmtl
