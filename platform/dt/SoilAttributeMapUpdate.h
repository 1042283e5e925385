// A received (or recorded) soil page in terrain-local terms, ready to be imported into soil pages.
#pragma once

#include "platform/dt/PageRecordFrame.h"
#include "platform/dt/SoilAttributePost.h"
#include "platform/gmtl/Vec.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// The soil page record fields over the record's parallelogram (PageRecordFrame).
class SoilAttributeMapUpdate : public PageRecordFrame
{
public:
    SoilAttributeMapUpdate(uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWestCorner,
                           const gmtl::Vec3d& northWestVector, const gmtl::Vec3d& southEastVector,
                           uint8_t numAttributes, uint32_t maxSegmentMass, uint32_t maxSegmentLength,
                           std::vector<uint8_t> numSegments, std::vector<uint16_t> segmentLengths,
                           std::vector<uint8_t> attributeValues, std::vector<uint8_t> attributeTypes);

    /// True when the counts, segment totals and attribute lists agree with what is carried.
    bool isValid() const;
    /// Decodes every post (row-major) into `posts`; false (posts untouched) for an invalid update.
    bool decode(std::vector<SoilAttributePost>& posts) const;

    uint8_t getNumAttributes() const { return numAttributes; }
    uint32_t getMaxSegmentMass() const { return maxSegmentMass; }
    uint32_t getMaxSegmentLength() const { return maxSegmentLength; }
    const std::vector<uint8_t>& getNumSegments() const { return numSegments; }
    const std::vector<uint16_t>& getSegmentLengths() const { return segmentLengths; }
    const std::vector<uint8_t>& getAttributeValues() const { return attributeValues; }
    const std::vector<uint8_t>& getAttributeTypes() const { return attributeTypes; }

private:
    uint8_t numAttributes;
    uint32_t maxSegmentMass;
    uint32_t maxSegmentLength;
    std::vector<uint8_t> numSegments;
    std::vector<uint16_t> segmentLengths;
    std::vector<uint8_t> attributeValues;
    std::vector<uint8_t> attributeTypes;
};

} // namespace dt
} // namespace quorvis
