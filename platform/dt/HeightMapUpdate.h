// A received (or recorded) height page in terrain-local terms, ready to be imported into pages.
#pragma once

#include "platform/gmtl/Vec.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// columns x rows encoded heights over the parallelogram corner + u * southEast + v * northWest,
/// u, v in [0, 1]; post (c, r) sits at u = c / (columns - 1), v = r / (rows - 1).
class HeightMapUpdate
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

    uint32_t getNumColumns() const { return columns; }
    uint32_t getNumRows() const { return rows; }
    float getScale() const { return scale; }
    const std::vector<uint16_t>& getHeights() const { return heights; }
    /// Decoded height of post (c, r); the caller keeps (c, r) inside the grid of a valid update.
    float getHeightFloat(uint32_t column, uint32_t row) const;
    /// Bilinear height at (u, v) in [0, 1]^2 of the update's parallelogram.
    float getHeightAt(double u, double v) const;

    const gmtl::Vec3d& getOrigin() const { return origin; }
    const gmtl::Vec3d& getNorthWestVector() const { return northWest; }
    const gmtl::Vec3d& getSouthEastVector() const { return southEast; }
    void setOrigin(const gmtl::Vec3d& value) { origin = value; }
    void setNorthWestVector(const gmtl::Vec3d& value) { northWest = value; }
    void setSouthEastVector(const gmtl::Vec3d& value) { southEast = value; }

private:
    uint32_t columns;
    uint32_t rows;
    gmtl::Vec3d origin;
    gmtl::Vec3d northWest;
    gmtl::Vec3d southEast;
    float scale;
    std::vector<uint16_t> heights;
};

} // namespace dt
} // namespace quorvis
