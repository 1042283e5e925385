// A received (or recorded) height page in terrain-local terms, ready to be imported into pages.
#pragma once

#include "platform/dt/PageRecordFrame.h"
#include "platform/gmtl/Vec.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// columns x rows encoded heights over the record's parallelogram (PageRecordFrame).
class HeightMapUpdate : public PageRecordFrame
{
public:
    /// Code of height 0; codes run from 0 to 65535.
    static constexpr int32_t HEIGHT_CODE_ZERO = 32768;
    /// Smallest scale used when encoding (metres per code).
    static constexpr float MIN_SCALE = 1.0e-4f;

    HeightMapUpdate(uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWestCorner,
                    const gmtl::Vec3d& northWestVector, const gmtl::Vec3d& southEastVector, float scale,
                    std::vector<uint16_t> heights);

    static uint16_t encodeHeight(float height, float scale);
    static float decodeHeight(uint16_t code, float scale);
    /// Scale that fits heights of magnitude up to maxAbsHeight into the codes.
    static float scaleFor(float maxAbsHeight);

    /// True when the counts match the heights carried, the grid has at least 2 x 2 posts, the scale is a
    /// positive finite number and the vectors span an area.
    bool isValid() const;

    float getScale() const { return scale; }
    const std::vector<uint16_t>& getHeights() const { return heights; }
    /// Decoded height of post (c, r); the caller keeps (c, r) inside the grid of a valid update.
    float getHeightFloat(uint32_t column, uint32_t row) const;
    /// Bilinear height at (u, v) in [0, 1]^2 of the update's parallelogram.
    float getHeightAt(double u, double v) const;

private:
    float scale;
    std::vector<uint16_t> heights;
};

} // namespace dt
} // namespace quorvis
