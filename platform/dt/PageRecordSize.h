// Bytes a page's record carries, against the limit of a DIS PDU and of a terrain state file record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvis
{
namespace dt
{
namespace PageRecordSize
{

constexpr std::size_t LIMIT = 8192;

/// 16 bits a post.
inline std::size_t heightBytes(uint32_t columns, uint32_t rows)
{
    return 2u * std::size_t(columns) * rows;
}

/// Per post its layer count, per layer (at most m) its length in 16 bits and 2k + 1 attribute codes.
inline std::size_t soilBytes(uint32_t columns, uint32_t rows, unsigned k, unsigned m)
{
    return std::size_t(columns) * rows * (1u + std::size_t(m) * (2u + 2u * k + 1u));
}

} // namespace PageRecordSize
} // namespace dt
} // namespace quorvis
