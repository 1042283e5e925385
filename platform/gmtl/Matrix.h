// Column-major matrices with a state flag that records what is known about the transform.
#pragma once

#include <cstddef>

namespace gmtl
{

/// ROWS x COLS values stored column by column: element (row, col) is mData[col * ROWS + row], so a 4x4
/// transform keeps its translation in mData[12], mData[13] and mData[14] (the same sixteen positions as an
/// osg::Matrixd). Vectors are columns: a transform applies as M * v. A new matrix is the identity.
///
/// mState tells what the transform is known to be. Every operation of this library keeps it up to date;
/// writing through the non-const operator() marks the matrix FULL. Writing mData directly leaves the state
/// alone: call set() instead, or classifyState() afterwards.
template <typename DATA_TYPE, unsigned ROWS, unsigned COLS> class Matrix
{
public:
    using DataType = DATA_TYPE;
    enum Params
    {
        Rows = ROWS,
        Cols = COLS
    };
    enum XformState
    {
        IDENTITY = 1,
        TRANS = 2,
        ORTHOGONAL = 4,
        FULL = 64,
        XFORM_ERROR = 128
    };

    Matrix() { makeIdentity(); }

    /// Element-wise conversion from another scalar type (float <-> double), keeping the state.
    template <typename OTHER> explicit Matrix(const Matrix<OTHER, ROWS, COLS>& other) : mState(other.mState)
    {
        for (unsigned i = 0; i < ROWS * COLS; ++i)
            mData[i] = static_cast<DATA_TYPE>(other.mData[i]);
    }

    /// Sixteen values in reading order: the first four are row 0.
    void set(DATA_TYPE v00, DATA_TYPE v01, DATA_TYPE v02, DATA_TYPE v03, DATA_TYPE v10, DATA_TYPE v11,
             DATA_TYPE v12, DATA_TYPE v13, DATA_TYPE v20, DATA_TYPE v21, DATA_TYPE v22, DATA_TYPE v23,
             DATA_TYPE v30, DATA_TYPE v31, DATA_TYPE v32, DATA_TYPE v33)
    {
        static_assert(ROWS == 4 && COLS == 4, "sixteen values fill a 4x4 matrix");
        const DATA_TYPE rowMajor[16] = {v00, v01, v02, v03, v10, v11, v12, v13,
                                        v20, v21, v22, v23, v30, v31, v32, v33};
        setTranspose(rowMajor);
    }

    /// Copies ROWS * COLS values in column-major storage order (as from osg::Matrixd::ptr()).
    void set(const DATA_TYPE* columnMajor)
    {
        for (unsigned i = 0; i < ROWS * COLS; ++i)
            mData[i] = columnMajor[i];
        classifyState();
    }

    /// Copies ROWS * COLS values given row by row.
    void setTranspose(const DATA_TYPE* rowMajor)
    {
        for (unsigned r = 0; r < ROWS; ++r)
            for (unsigned c = 0; c < COLS; ++c)
                mData[c * ROWS + r] = rowMajor[r * COLS + c];
        classifyState();
    }

    /// Write access; marks the matrix FULL since nothing more is known after an arbitrary write.
    DATA_TYPE& operator()(unsigned row, unsigned col)
    {
        mState = FULL;
        return mData[col * ROWS + row];
    }
    const DATA_TYPE& operator()(unsigned row, unsigned col) const { return mData[col * ROWS + row]; }

    /// The values in column-major storage order.
    const DATA_TYPE* getData() const { return mData; }

    bool isError() const { return (mState & XFORM_ERROR) != 0; }

    /// Recomputes the state from the values: IDENTITY when they are exactly the identity, else FULL.
    void classifyState() { mState = isExactIdentity() ? int(IDENTITY) : int(FULL); }

    DATA_TYPE mData[ROWS * COLS];
    int mState;

private:
    void makeIdentity()
    {
        for (unsigned r = 0; r < ROWS; ++r)
            for (unsigned c = 0; c < COLS; ++c)
                mData[c * ROWS + r] = DATA_TYPE(r == c ? 1 : 0);
        mState = IDENTITY;
    }

    bool isExactIdentity() const
    {
        for (unsigned r = 0; r < ROWS; ++r)
            for (unsigned c = 0; c < COLS; ++c)
                if (mData[c * ROWS + r] != DATA_TYPE(r == c ? 1 : 0))
                    return false;
        return true;
    }
};

using Matrix33f = Matrix<float, 3, 3>;
using Matrix33d = Matrix<double, 3, 3>;
using Matrix44f = Matrix<float, 4, 4>;
using Matrix44d = Matrix<double, 4, 4>;

} // namespace gmtl
