// A received (or recorded) soil page in terrain-local terms, ready to be imported into soil pages.
#pragma once

#include "platform/dt/SoilAttributePost.h"
#include "platform/gmtl/Vec.h"

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace dt
{

/// The soil page record fields over the parallelogram corner + u * southEast + v * northWest.
class SoilAttributeMapUpdate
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

    uint32_t getNumColumns() const { return columns; }
    uint32_t getNumRows() const { return rows; }
    uint8_t getNumAttributes() const { return numAttributes; }
    uint32_t getMaxSegmentMass() const { return maxSegmentMass; }
    uint32_t getMaxSegmentLength() const { return maxSegmentLength; }
    const std::vector<uint8_t>& getNumSegments() const { return numSegments; }
    const std::vector<uint16_t>& getSegmentLengths() const { return segmentLengths; }
    const std::vector<uint8_t>& getAttributeValues() const { return attributeValues; }
    const std::vector<uint8_t>& getAttributeTypes() const { return attributeTypes; }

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
