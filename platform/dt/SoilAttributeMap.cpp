/*
 * Keeps the soil columns of one terrain page and moves them between this page, other pages and
 * records. A received update is decoded whole, matched to the page's posts and applied column by
 * column; columns that already agree are skipped, as they are when copying between pages. A column
 * replaced on these paths goes through updateChanged, whose flags later decide what createPduData
 * encodes: changed for records since loading, exportPending for network export. Layer 0 is the top
 * of a column, and layer heights are not stored but counted down from the height page with the
 * same index.
 */
#include "platform/dt/SoilAttributeMap.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/PageGrid.h"
#include "platform/dt/SoilAttributeCodec.h"
#include "platform/dt/SoilAttributeMapUpdate.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(soilMapCategory, "dt");

// The layer limit is clamped to 1..255 and then truncated, so a setting of 6.9 gives 6. The upper
// bound matches the single byte that holds a post's layer count in a record.
SoilAttributeMap::SoilAttributeMap(const DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                                   unsigned numAttributes, const std::vector<uint8_t>& attributeTypes,
                                   float maxSegmentsSetting,
                                   const utility::Grid2d<SoilAttributePost>& sampled)
    : DynamicTerrainPage(index, spacingX, spacingY, sampled.getNumColumns(), sampled.getNumRows()),
      posts(sampled), numAttributes(numAttributes), attributeTypes(attributeTypes),
      maxSegments(unsigned(std::max(1.0f, std::min(255.0f, maxSegmentsSetting))))
{
    // The parameter hides the member, hence this->. Records write numAttributes beside the type
    // list, so the list is brought to exactly that length: a short one is padded with SATURATION,
    // a long one is cut.
    this->attributeTypes.resize(numAttributes, SoilAttributeType::SATURATION);
    for (SoilAttributePost& post : posts.getValues())
        post.setPostArea(spacingX * spacingY);
}

float SoilAttributeMap::getLooseSoilOffset(uint32_t column, uint32_t row) const
{
    return posts(column, row).getLooseSoilLength();
}

float SoilAttributeMap::getSoilCompaction(uint32_t column, uint32_t row) const
{
    // A post without layers answers an invalid top segment, which must be tested before its
    // compaction is read.
    const SoilAttributeSegment& top = posts(column, row).getTopSegment();
    return top.valid() ? top.getDegreeOfCompaction() : 0.0f;
}

bool SoilAttributeMap::createPduData(DynamicTerrainPagePduData& data) const
{
    auto* record = dynamic_cast<SoilAttributeMapPduData*>(&data);
    // Passing true selects what changed since loading, so this call leaves exportPending as it is.
    return record && createPduData(columns, rows, *record, true);
}

bool SoilAttributeMap::importPduData(const SoilAttributeMapUpdate& update, const gmtl::Vec3d& updateOrigin,
                                     const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast)
{
    // Decoding goes into a separate buffer first, so a refused update leaves posts and flags
    // untouched.
    std::vector<SoilAttributePost> decoded;
    if (!update.decode(decoded))
    {
        QUORVIS_LOG(soilMapCategory, LEVEL_ERROR,
                    "Refusing soil update of " << update.getNumColumns() << " x " << update.getNumRows()
                                               << " posts whose counts do not match what it carries");
        return false;
    }
    const bool aligned = PageGrid::isAligned(*this, update.getNumColumns(), update.getNumRows(), updateOrigin,
                                             northWest, southEast);
    if (aligned)
        importPduDataAlignedCallback(decoded);
    else
        importPduDataUnalignedCallback(update, decoded, updateOrigin, northWest, southEast);
    // Must follow the callbacks, which raise this flag through updateChanged; otherwise the
    // received columns would be sent out again. The changed flag stays set, so they still reach
    // records made since loading.
    exportPending = false;
    return true;
}

// With postChanged false the page is only marked for repainting, and nothing is queued for a
// record. The column and row are not used here.
void SoilAttributeMap::updateChanged(uint32_t, uint32_t, bool postChanged)
{
    if (postChanged)
    {
        changed = true;
        exportPending = true;
    }
    attributesChanged = true;
    waterChanged = true;
    dirty = true;
}

// Needs decoded to hold rows * columns posts in row order, the layout that the index below
// assumes.
void SoilAttributeMap::importPduDataAlignedCallback(const std::vector<SoilAttributePost>& decoded)
{
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            importPduDataCallback(c, r, decoded[std::size_t(r) * columns + c]);
}

void SoilAttributeMap::importPduDataUnalignedCallback(const SoilAttributeMapUpdate& update,
                                                      const std::vector<SoilAttributePost>& decoded,
                                                      const gmtl::Vec3d& updateOrigin,
                                                      const gmtl::Vec3d& northWest,
                                                      const gmtl::Vec3d& southEast)
{
    const uint32_t uc = update.getNumColumns();
    const uint32_t ur = update.getNumRows();
    // u and v are fractions across the update, scaled to its last column and row and rounded: with
    // 5 columns, u = 0.4 gives 1.6 and so column 2. The chosen column is taken whole, without
    // blending layers, and several page posts may take the same one.
    PageGrid::forEachPostInside(*this, updateOrigin, northWest, southEast,
                                [&](uint32_t c, uint32_t r, double u, double v)
                                {
                                    const auto nc =
                                        uint32_t(std::lround(std::min(1.0, std::max(0.0, u)) * (uc - 1)));
                                    const auto nr =
                                        uint32_t(std::lround(std::min(1.0, std::max(0.0, v)) * (ur - 1)));
                                    importPduDataCallback(c, r, decoded[std::size_t(nr) * uc + nc]);
                                });
}

// Compares at record precision, not exactly: lengths of 0.2501 m and 0.2504 m both round to 250 mm
// and count as equal. The layer counts are compared first so that the loop's index is valid in
// both columns.
bool SoilAttributeMap::encodesAs(const SoilAttributePost& local, const SoilAttributePost& received) const
{
    if (local.getNumSegments() != received.getNumSegments())
        return false;
    for (unsigned s = 0; s < local.getNumSegments(); ++s)
    {
        const SoilAttributeSegment& a = local.getSegment(s);
        const SoilAttributeSegment& b = received.getSegment(s);
        if (std::lround(a.getLength() * 1000.0f) != std::lround(b.getLength() * 1000.0f))
            return false;
        for (uint8_t type : attributeTypes)
            if (SoilAttributeCodec::encode(a, type) != SoilAttributeCodec::encode(b, type))
                return false;
    }
    return true;
}

void SoilAttributeMap::importPduDataCallback(uint32_t column, uint32_t row, const SoilAttributePost& post)
{
    SoilAttributePost& target = posts(column, row);
    // A column the record carries as this page already holds it keeps its full precision.
    if (encodesAs(target, post))
        return;
    if (post.getNumSegments() <= maxSegments)
        target = post;
    else
    {
        // A station keeping more layers a post: its upper layers merge, so that this page's records keep
        // to the size its layer limit allows.
        target.clear();
        // Layers are stored top first, so the reverse walk lays the lowest one down first and each
        // addToTop builds upward. A forward walk would turn the column upside down.
        const std::vector<SoilAttributeSegment>& layers = post.getSegments();
        for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer)
            target.addToTop(*layer, maxSegments);
    }
    // The assignment above may have brought in another post area, so this page's own is set again.
    target.setPostArea(spacingX * spacingY);
    updateChanged(column, row, true);
}

// The last two arguments are ignored: whenever the layers differ, the whole column is copied and
// this page is marked.
void SoilAttributeMap::copyFrom(const SoilAttributeMap& other, uint32_t otherColumn, uint32_t otherRow,
                                uint32_t column, uint32_t row, bool, float)
{
    // A shared post that already agrees (untouched ground on both sides) is no change to send.
    if (posts(column, row).sameLayers(other.posts(otherColumn, otherRow)))
        return;
    posts(column, row) = other.posts(otherColumn, otherRow);
    updateChanged(column, row, true);
}

void SoilAttributeMap::copyTo(SoilAttributeMap& other, uint32_t otherColumn, uint32_t otherRow,
                              uint32_t column, uint32_t row, bool, float)
{
    if (other.posts(otherColumn, otherRow).sameLayers(posts(column, row)))
        return;
    other.posts(otherColumn, otherRow) = posts(column, row);
    // The other page is the one marked, since its column is the one that changed.
    other.updateChanged(otherColumn, otherRow, true);
}

void SoilAttributeMap::update() {}

bool SoilAttributeMap::createPduData(uint32_t maxColumns, uint32_t maxRows, SoilAttributeMapPduData& data,
                                     bool sinceLoaded) const
{
    if (columns > maxColumns || rows > maxRows)
    {
        QUORVIS_LOG(soilMapCategory, LEVEL_WARN,
                    "Soil page " << index.x << ", " << index.y << " does not fit a record of " << maxColumns
                                 << " x " << maxRows);
        return false;
    }
    // Two separate flags gate the two kinds of record, so sending an export does not drop a change
    // from later records made since loading.
    if (sinceLoaded ? !changed : !exportPending)
        return false;
    const float postArea = spacingX * spacingY;
    fillRecordFrame(data);
    data.numAttributes = uint8_t(numAttributes);
    data.attributeTypes = attributeTypes;
    data.numSegments.clear();
    data.segmentLengths.clear();
    data.attributeValues.clear();
    float maxMass = 0.0f;
    uint32_t maxLength = 0;
    for (const SoilAttributePost& post : posts.getValues())
    {
        // The count must fit one byte. This exit leaves the record partly filled and exportPending
        // still set, so the record must not be used after false.
        if (post.getNumSegments() > 255)
            return false;
        data.numSegments.push_back(uint8_t(post.getNumSegments()));
        for (const SoilAttributeSegment& segment : post.getSegments())
        {
            // Lengths are capped at what 16 bits hold, so a layer of 70 m is written as 65535 mm.
            const auto millimetres = uint16_t(std::min(65535L, std::lround(segment.getLength() * 1000.0f)));
            data.segmentLengths.push_back(millimetres);
            maxLength = std::max<uint32_t>(maxLength, millimetres);
            maxMass = std::max(maxMass, segment.getWetMass(postArea));
            // Codes are appended layer by layer in type order, without separators; a reader finds
            // its place only from the layer counts and the number of attributes.
            for (uint8_t type : attributeTypes)
                data.attributeValues.push_back(SoilAttributeCodec::encode(segment, type));
        }
    }
    data.maxSegmentMass = uint32_t(std::ceil(maxMass));
    data.maxSegmentLength = maxLength;
    // Cleared only once the record is complete. The flag is mutable because this method is const.
    if (!sinceLoaded)
        exportPending = false;
    return true;
}

void SoilAttributeMap::updateWeather() {}

// Despite its name it does not blend: it answers a reference to the nearest stored column.
const SoilAttributePost& SoilAttributeMap::getInterpolatedSoilAttributePost(const gmtl::Vec2d& grid) const
{
    uint32_t c = 0;
    uint32_t r = 0;
    nearestPost(grid, c, r);
    return posts(c, r);
}

// Starts at the surface height and subtracts the layers above the requested one. With the surface
// at 10.0 m and layers of 0.3 m and 0.2 m, layer 1 has its top at 9.7 m. The height page must have
// the same column and row counts, because its post is read with the same indices.
bool SoilAttributeMap::segmentTop(uint32_t column, uint32_t row, unsigned segment, float& top) const
{
    const SoilAttributePost& post = posts(column, row);
    if (segment >= post.getNumSegments())
        return false;
    HeightMapManager* heights = DynamicTerrainManager::instance()->getHeightMapManager();
    const HeightMap* page = heights ? heights->getHeightMap(index) : nullptr;
    if (!page || page->getNumColumns() != columns || page->getNumRows() != rows)
        return false;
    top = page->getHeight(column, row);
    for (unsigned s = 0; s < segment; ++s)
        top -= post.getSegment(s).getLength();
    return true;
}

bool SoilAttributeMap::getSegmentEndHeight(uint32_t column, uint32_t row, unsigned segment, float& z) const
{
    return segmentTop(column, row, segment, z);
}

bool SoilAttributeMap::getSegmentStartHeight(uint32_t column, uint32_t row, unsigned segment, float& z) const
{
    float top = 0.0f;
    if (!segmentTop(column, row, segment, top))
        return false;
    // A layer runs from its start at the bottom to its end at the top, so in that example layer 1
    // starts at 9.5 m. z is written only on success.
    z = top - posts(column, row).getSegment(segment).getLength();
    return true;
}

float SoilAttributeMap::getWaterHeightDelta(uint32_t column, uint32_t row) const
{
    // Only the top layer counts as standing water; water beneath another layer gives 0.
    const SoilAttributeSegment& top = posts(column, row).getTopSegment();
    return top.isWater() ? top.getLength() : 0.0f;
}

float SoilAttributeMap::getWaterHeightDelta(const gmtl::Vec2d& grid) const
{
    uint32_t c = 0;
    uint32_t r = 0;
    nearestPost(grid, c, r);
    return getWaterHeightDelta(c, r);
}

} // namespace dt
} // namespace quorvis
