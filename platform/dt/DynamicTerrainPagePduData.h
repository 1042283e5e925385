// Page records: what a height or soil page puts into a terrain-page PDU.
#pragma once

#include "platform/gmtl/Vec.h"

#include <cfloat>
#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// Corner and extent of a page record. The vectors are relative to the south-west corner; the data model
/// fills them terrain-local (callers convert them to geocentric before sending).
struct DynamicTerrainPagePduData
{
    virtual ~DynamicTerrainPagePduData() = default;

    uint32_t numColumns = 0;
    uint32_t numRows = 0;
    gmtl::Vec3d southWestCorner;
    gmtl::Vec3d northWestVector;
    gmtl::Vec3d southEastVector;
};

/// Heights as unsigned 16-bit codes: height = (code - HEIGHT_CODE_ZERO) * scale, row-major.
struct HeightMapPduData : DynamicTerrainPagePduData
{
    float scale = FLT_MAX;
    std::vector<uint16_t> heights;
};

/// Soil columns. Per post (row-major) numSegments[post] layers, top first; per layer its length in
/// millimetres and numAttributes attribute codes of the types listed (SoilAttributeCodec).
struct SoilAttributeMapPduData : DynamicTerrainPagePduData
{
    uint8_t numAttributes = 0;
    /// The heaviest layer on one post (kg, rounded up) and the longest layer (mm); both describe the record.
    uint32_t maxSegmentMass = 0;
    uint32_t maxSegmentLength = 0;
    std::vector<uint8_t> numSegments;
    std::vector<uint16_t> segmentLengths;
    std::vector<uint8_t> attributeValues;
    std::vector<uint8_t> attributeTypes;
};

} // namespace dt
} // namespace quorvis
