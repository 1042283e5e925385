/*
 * Holds one soil page record as flat arrays and turns it into soil posts. The layers of all posts
 * lie one after another, so a layer's place is found by adding up the counts of the posts before
 * it. decode indexes the arrays unchecked and depends on isValid for that.
 */
#include "platform/dt/SoilAttributeMapUpdate.h"

#include "platform/dt/SoilAttributeCodec.h"

#include <numeric>
#include <utility>

namespace quorvis
{
namespace dt
{

SoilAttributeMapUpdate::SoilAttributeMapUpdate(
    uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWestCorner, const gmtl::Vec3d& northWestVector,
    const gmtl::Vec3d& southEastVector, uint8_t numAttributes, uint32_t maxSegmentMass,
    uint32_t maxSegmentLength, std::vector<uint8_t> numSegments, std::vector<uint16_t> segmentLengths,
    std::vector<uint8_t> attributeValues, std::vector<uint8_t> attributeTypes)
    : PageRecordFrame(columns, rows, southWestCorner, northWestVector, southEastVector),
      numAttributes(numAttributes), maxSegmentMass(maxSegmentMass), maxSegmentLength(maxSegmentLength),
      numSegments(std::move(numSegments)), segmentLengths(std::move(segmentLengths)),
      attributeValues(std::move(attributeValues)), attributeTypes(std::move(attributeTypes))
{
}

bool SoilAttributeMapUpdate::isValid() const
{
    // The cast makes the product 64-bit where size_t is, so large dimensions do not wrap to a
    // small count.
    if (!hasValidFrame() || numSegments.size() != std::size_t(columns) * rows)
        return false;
    if (attributeTypes.size() != numAttributes)
        return false;
    // The size_t start value sets the type of the sum. Counts of 2 and 1 with 3 attributes need 3
    // lengths and 9 values.
    const std::size_t totalSegments = std::accumulate(numSegments.begin(), numSegments.end(), std::size_t(0));
    return segmentLengths.size() == totalSegments && attributeValues.size() == totalSegments * numAttributes;
}

bool SoilAttributeMapUpdate::decode(std::vector<SoilAttributePost>& posts) const
{
    if (!isValid())
        return false;
    posts.assign(numSegments.size(), SoilAttributePost());
    // Runs on across posts: with counts 2 and 1 and 3 attributes, the second post's layer is
    // segment 2 and its values start at 6. A stored length of 250 becomes 0.25 m. Invalid layers
    // are dropped by addSegmentToBottom but still advance the index.
    std::size_t segment = 0;
    for (std::size_t p = 0; p < numSegments.size(); ++p)
        for (unsigned s = 0; s < numSegments[p]; ++s, ++segment)
            posts[p].addSegmentToBottom(SoilAttributeCodec::decode(
                attributeTypes.data(), attributeValues.data() + segment * numAttributes, numAttributes,
                segmentLengths[segment] * 0.001f));
    return true;
}

} // namespace dt
} // namespace quorvis
