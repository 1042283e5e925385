// A rectangular grid of values stored row by row, shared by height and soil pages.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quorvis
{
namespace utility
{

/// columns x rows values, row-major: element (column c, row r) sits at index r * columns + c.
/// The storage is allocated once at construction and never moved afterwards, so a pointer from
/// getData() stays valid for the grid's life (physics height fields read page heights in place).
template <typename T> class Grid2d
{
public:
    Grid2d() = default;
    /// All elements value-initialised (0 for numbers, default-constructed otherwise).
    Grid2d(uint32_t columns, uint32_t rows)
        : values(std::size_t(columns) * rows), columns(columns), rows(rows)
    {
    }
    virtual ~Grid2d() = default;

    uint32_t getNumColumns() const { return columns; }
    uint32_t getNumRows() const { return rows; }
    std::size_t size() const { return values.size(); }
    bool contains(int64_t column, int64_t row) const
    {
        return column >= 0 && row >= 0 && column < int64_t(columns) && row < int64_t(rows);
    }

    /// Unchecked access; callers keep (column, row) inside the grid.
    T& operator()(uint32_t column, uint32_t row) { return values[std::size_t(row) * columns + column]; }
    const T& operator()(uint32_t column, uint32_t row) const
    {
        return values[std::size_t(row) * columns + column];
    }

    T* getData() { return values.data(); }
    const T* getData() const { return values.data(); }
    std::vector<T>& getValues() { return values; }
    const std::vector<T>& getValues() const { return values; }

    /// Copies every value of a grid of the same size in place (no reallocation); false on a size mismatch.
    bool assign(const Grid2d& other)
    {
        if (other.columns != columns || other.rows != rows)
            return false;
        std::copy(other.values.begin(), other.values.end(), values.begin());
        return true;
    }

private:
    std::vector<T> values;
    uint32_t columns = 0;
    uint32_t rows = 0;
};

} // namespace utility
} // namespace quorvis
