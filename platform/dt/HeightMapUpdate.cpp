/*
 * Stores heights as 16-bit codes around a middle code for height 0, one scale step apart, and
 * reads them back as metres, either at a post or blended between posts. The readers index the
 * heights unchecked, so isValid must hold before they are called.
 */
#include "platform/dt/HeightMapUpdate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvis
{
namespace dt
{

HeightMapUpdate::HeightMapUpdate(uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWestCorner,
                                 const gmtl::Vec3d& northWestVector, const gmtl::Vec3d& southEastVector,
                                 float scale, std::vector<uint16_t> heights)
    : PageRecordFrame(columns, rows, southWestCorner, northWestVector, southEastVector), scale(scale),
      heights(std::move(heights))
{
}

uint16_t HeightMapUpdate::encodeHeight(float height, float scale)
{
    // With scale 0.5, a height of 1.0 gives 2 + 32768 = 32770, which decodeHeight turns back into
    // 1.0.
    const double code = std::round(double(height) / scale) + HEIGHT_CODE_ZERO;
    // Clamped before the cast, because converting a double outside the range of uint16_t is
    // undefined.
    return uint16_t(std::min(65535.0, std::max(0.0, code)));
}

float HeightMapUpdate::decodeHeight(uint16_t code, float scale)
{
    return float((int32_t(code) - HEIGHT_CODE_ZERO) * double(scale));
}

float HeightMapUpdate::scaleFor(float maxAbsHeight)
{
    // 32767 codes above zero and 32768 below: fit the larger magnitude into the smaller side.
    return std::max(MIN_SCALE, std::fabs(maxAbsHeight) / 32767.0f * 1.0000001f);
}

bool HeightMapUpdate::isValid() const
{
    return hasValidFrame() && heights.size() == std::size_t(columns) * rows && scale > 0.0f &&
           std::isfinite(scale);
}

float HeightMapUpdate::getHeightFloat(uint32_t column, uint32_t row) const
{
    return decodeHeight(heights[std::size_t(row) * columns + column], scale);
}

float HeightMapUpdate::getHeightAt(double u, double v) const
{
    const double x = std::min(1.0, std::max(0.0, u)) * (columns - 1);
    const double y = std::min(1.0, std::max(0.0, v)) * (rows - 1);
    // With 5 columns, u = 0.6 gives x = 2.4, so columns 2 and 3 are blended with fx = 0.4. At u =
    // 1 both columns are the last one and fx is 0.
    const uint32_t c0 = uint32_t(std::floor(x));
    const uint32_t r0 = uint32_t(std::floor(y));
    const uint32_t c1 = std::min(c0 + 1, columns - 1);
    const uint32_t r1 = std::min(r0 + 1, rows - 1);
    const double fx = x - c0;
    const double fy = y - r0;
    return float((1 - fx) * (1 - fy) * getHeightFloat(c0, r0) + fx * (1 - fy) * getHeightFloat(c1, r0) +
                 (1 - fx) * fy * getHeightFloat(c0, r1) + fx * fy * getHeightFloat(c1, r1));
}

} // namespace dt
} // namespace quorvis
