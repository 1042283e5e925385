/*
 * Keeps a map from grid index to soil page, fills missing pages from the sampler through the
 * factory, and changes pages by received records or by operations on single posts. A record is
 * validated, snapped to the grid, imported into each page it covers and then pushed to the
 * neighbours' borders. Post operations pass through applyToPost, which copies the result to the
 * other loaded pages holding the same post. The attribute and layer settings live here and are
 * handed on to the factory. Geometry has to be settled before the first page, because initialize
 * refuses to change it while pages exist.
 */
#include "platform/dt/SoilAttributeMapManager.h"

#include "logging/Logger.h"
#include "platform/dt/PageGrid.h"
#include "platform/dt/PageRecordSize.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapFactory.h"
#include "platform/dt/SoilAttributeMapUpdate.h"
#include "platform/dt/SoilAttributeSampler.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{

QUORVIS_LOG_CATEGORY(soilManagerCategory, "dt");

namespace
{
float clamp01(float v)
{
    // Input outside the range moves to the nearer end: 1.4 gives 1 and -0.2 gives 0. NaN gives 0,
    // because std::max keeps its first argument when the comparison fails.
    return std::min(1.0f, std::max(0.0f, v));
}
} // namespace

SoilAttributeMapManager::SoilAttributeMapManager(SoilAttributeSampler* soilSampler)
    : sampler(soilSampler), factory(nullptr)
{
    // A sampler passed in is borrowed; ownSampler stays empty in that case.
    if (!sampler)
    {
        ownSampler = std::make_unique<SoilAttributeSampler>();
        sampler = ownSampler.get();
    }
    // The plain factory is kept even after another one is set, so that setSoilAttributeMapFactory
    // has something to return to on null.
    ownFactory = std::make_unique<SoilAttributeMapFactory>();
    factory = ownFactory.get();
    factory->setSettings(attributePairs, maxSegmentsPerPost);
    sampler->setPageBreadth(pageBreadth[0], pageBreadth[1]);
}

// Destroying ownFactory deletes the plain pages it still owns. Pages of another factory are not
// released here.
SoilAttributeMapManager::~SoilAttributeMapManager() = default;

bool SoilAttributeMapManager::initialize(float breadthX, float breadthY, uint32_t columns, uint32_t rows)
{
    // Repeating the present geometry succeeds even while pages exist, so callers may initialize
    // again with the same values.
    const bool same = gridDimensions[0] == columns && gridDimensions[1] == rows &&
                      pageBreadth[0] == breadthX && pageBreadth[1] == breadthY;
    if (same)
        return true;
    if (!soilMaps.empty())
    {
        QUORVIS_LOG(soilManagerCategory, LEVEL_ERROR, "Page geometry cannot change while soil pages exist");
        return false;
    }
    // Checked before the base class stores anything, so geometry refused for its record size
    // leaves the old grid in place.
    if (!recordFits(columns, rows, attributePairs, maxSegmentsPerPost))
        return false;
    if (!DynamicTerrainPageManager::initialize(breadthX, breadthY, columns, rows))
        return false;
    sampler->setPageBreadth(pageBreadth[0], pageBreadth[1]);
    return true;
}

void SoilAttributeMapManager::setSoilAttributeMapFactory(SoilAttributeMapFactory* newFactory)
{
    // Null goes back to the plain factory. The new factory has its own defaults until it gets the
    // settings here; without them its pages would differ from what the manager reports.
    factory = newFactory ? newFactory : ownFactory.get();
    factory->setSettings(attributePairs, maxSegmentsPerPost);
}

SoilAttributeMap* SoilAttributeMapManager::createSoilAttributeMap(const DynamicTerrainPageIndex& index)
{
    // One post object per grid post, border posts included; the sampler fills them before the
    // factory sees them.
    utility::Grid2d<SoilAttributePost> posts(gridDimensions[0], gridDimensions[1]);
    sampler->sampleSoilAttributes(index, posts);
    SoilAttributeMap* page = factory->createSoilAttributeMap(index, postSpacing[0], postSpacing[1], posts);
    if (!page)
        return nullptr;
    page->setOrigin(toTerrainLocal(index));
    // The sampled border posts give way to those of neighbours already loaded. Without this, an
    // edge changed earlier would have one soil column in the neighbour and another here.
    stitchToNeighbors(page, false, false);
    addSoilAttributeMap(page);
    return page;
}

SoilAttributeMap* SoilAttributeMapManager::createSoilAttributeMap(const gmtl::Vec3d& terrainLocal)
{
    return createSoilAttributeMap(toDynamicTerrainPageIndex(terrainLocal));
}

void SoilAttributeMapManager::addSoilAttributeMap(SoilAttributeMap* page)
{
    // A page already stored at this index is replaced in the map but not released.
    soilMaps[page->getIndex()] = page;
}

SoilAttributeMap* SoilAttributeMapManager::getSoilAttributeMap(const DynamicTerrainPageIndex& index) const
{
    const auto found = soilMaps.find(index);
    return found == soilMaps.end() ? nullptr : found->second;
}

SoilAttributeMap* SoilAttributeMapManager::getOrCreateSoilAttributeMap(const DynamicTerrainPageIndex& index)
{
    if (SoilAttributeMap* page = getSoilAttributeMap(index))
        return page;
    SoilAttributeMap* page = createSoilAttributeMap(index);
    // createSoilAttributeMap is virtual, and an override may return a page without adding it.
    // Registering it here keeps the next lookup from creating a second page for the same index.
    if (page && !getSoilAttributeMap(index))
        soilMaps[index] = page;
    return page;
}

void SoilAttributeMapManager::updateMaps()
{
    for (const auto& entry : soilMaps)
        entry.second->update();
}

void SoilAttributeMapManager::clear()
{
    // The map is emptied before the first release, so a lookup made during a release finds no page
    // that is already gone, and changes to soilMaps cannot disturb this loop.
    std::map<DynamicTerrainPageIndex, SoilAttributeMap*> pages;
    pages.swap(soilMaps);
    for (const auto& entry : pages)
        factory->releaseSoilAttributeMap(entry.second);
}

// Takes the page out of the grid without releasing it and answers null when there is none. A later
// getOrCreateSoilAttributeMap at this index makes a new page from the sampler, without the changes
// made to this one.
SoilAttributeMap* SoilAttributeMapManager::removePage(const DynamicTerrainPageIndex& index)
{
    const auto found = soilMaps.find(index);
    if (found == soilMaps.end())
        return nullptr;
    // Read before the erase, which invalidates `found`.
    SoilAttributeMap* page = found->second;
    soilMaps.erase(found);
    return page;
}

void SoilAttributeMapManager::onSoilAttributeMapUpdate(
    uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
    const gmtl::Vec3d& southEast, uint8_t numAttributes, uint32_t maxSegmentMass, uint32_t maxSegmentLength,
    const std::vector<uint8_t>& numSegments, const std::vector<uint16_t>& segmentLengths,
    const std::vector<uint8_t>& attributeValues, const std::vector<uint8_t>& attributeTypes)
{
    // Copies, because the conversion writes its results into its arguments and the parameters are
    // const.
    gmtl::Vec3d corner = southWest, nw = northWest, se = southEast;
    PageGrid::recordToTerrainLocal(corner, nw, se);
    onSoilAttributeMapUpdateTerrainLocal(columns, rows, corner, nw, se, numAttributes, maxSegmentMass,
                                         maxSegmentLength, numSegments, segmentLengths, attributeValues,
                                         attributeTypes);
}

void SoilAttributeMapManager::onSoilAttributeMapUpdateTerrainLocal(
    uint32_t columns, uint32_t rows, const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
    const gmtl::Vec3d& southEast, uint8_t numAttributes, uint32_t maxSegmentMass, uint32_t maxSegmentLength,
    const std::vector<uint8_t>& numSegments, const std::vector<uint16_t>& segmentLengths,
    const std::vector<uint8_t>& attributeValues, const std::vector<uint8_t>& attributeTypes)
{
    SoilAttributeMapUpdate update(columns, rows, southWest, northWest, southEast, numAttributes,
                                  maxSegmentMass, maxSegmentLength, numSegments, segmentLengths,
                                  attributeValues, attributeTypes);
    // Tested here as well as in updateAttributes, so that a bad record is logged with its counts
    // before it is snapped; the later test returns silently.
    if (!update.isValid())
    {
        QUORVIS_LOG(soilManagerCategory, LEVEL_ERROR,
                    "Refusing soil page record of "
                        << columns << " x " << rows << " posts: " << numSegments.size() << " segment counts, "
                        << segmentLengths.size() << " lengths, " << attributeValues.size() << " values, "
                        << attributeTypes.size() << " types for " << unsigned(numAttributes)
                        << " attributes");
        return;
    }
    updateAttributesTerrainLocal(update);
}

void SoilAttributeMapManager::updateAttributesTerrainLocal(SoilAttributeMapUpdate& update)
{
    // Snapping alters the update itself, which is why this method takes it by non-const reference.
    update.snapToPage(*this);
    updateAttributes(update);
}

void SoilAttributeMapManager::updateAttributes(const SoilAttributeMapUpdate& update)
{
    if (!update.isValid())
        return;
    // The origin and the two edge vectors span a parallelogram, whose corners decide which page
    // indices the record touches. One record may therefore fill several pages, each importing from
    // the same update.
    const auto corners =
        getLocalCorners(update.getOrigin(), update.getNorthWestVector(), update.getSouthEastVector());
    for (const DynamicTerrainPageIndex& index : getIndices(corners))
        if (SoilAttributeMap* page = getOrCreateSoilAttributeMap(index))
            if (page->importPduData(update, update.getOrigin(), update.getNorthWestVector(),
                                    update.getSouthEastVector()))
                PageGrid::pushReceivedBorder(
                    page, [this](const DynamicTerrainPageIndex& i) { return getSoilAttributeMap(i); }, false,
                    stitchTolerance);
}

void SoilAttributeMapManager::stitchToNeighbors(SoilAttributeMap* page, bool push, bool update)
{
    PageGrid::stitch(
        page, [this](const DynamicTerrainPageIndex& i) { return getSoilAttributeMap(i); }, push, update,
        stitchTolerance);
}

bool SoilAttributeMapManager::getAttributesUpdated(const DynamicTerrainPageIndex& index) const
{
    // An index without a page counts as unchanged, and asking does not create one.
    const SoilAttributeMap* page = getSoilAttributeMap(index);
    return page && page->getAttributesChanged();
}

bool SoilAttributeMapManager::getWaterUpdated(const DynamicTerrainPageIndex& index) const
{
    const SoilAttributeMap* page = getSoilAttributeMap(index);
    return page && page->getWaterChanged();
}

void SoilAttributeMapManager::setPourClayPercentage(float value)
{
    pourClay = clamp01(value);
}
void SoilAttributeMapManager::setPourSiltPercentage(float value)
{
    pourSilt = clamp01(value);
}
void SoilAttributeMapManager::setPourSandPercentage(float value)
{
    pourSand = clamp01(value);
}
void SoilAttributeMapManager::setPourDegreeOfSaturation(float value)
{
    pourSaturation = clamp01(value);
}

float SoilAttributeMapManager::getPourWaterVolumePercentage() const
{
    // The share does not depend on thickness, so a segment of zero length is enough.
    return getPourSegment(0.0f).getWaterVolumePercentage();
}

SoilAttributeSegment SoilAttributeMapManager::getPourSegment(float length) const
{
    return SoilAttributeSegment(pourClay, pourSilt, pourSand, pourSaturation, 0.0f, length);
}

void SoilAttributeMapManager::addGranularSoil(const SoilAttributeSegment& soil)
{
    granular.mixIn(soil);
}

SoilAttributeSegment SoilAttributeMapManager::takeGranularSoil(float metres)
{
    // The request is cut to what is held: with 0.3 m in the tool, asking for 0.5 takes 0.3 and
    // leaves 0, while asking for 0.1 leaves 0.2.
    const SoilAttributeSegment taken = granular.part(std::min(metres, granular.getLength()));
    granular.setLength(granular.getLength() - taken.getLength());
    return taken;
}

void SoilAttributeMapManager::setCurrentSoilProfile(const std::string& name)
{
    currentProfile = name;
    if (!SoilProfile::find(name))
    {
        QUORVIS_LOG(soilManagerCategory, LEVEL_WARN,
                    "Unknown soil profile \"" << name << "\", using \"default\"");
        currentProfile = "default";
    }
    // The sampler gets the name settled on above, not an unknown one. Loaded pages are not
    // touched; they are sampled again in reset.
    sampler->setCurrentProfile(currentProfile);
}

const SoilProfile* SoilAttributeMapManager::getCurrentSoilProfile() const
{
    const SoilProfile* profile = SoilProfile::find(currentProfile);
    // The list is searched at each call instead of keeping a pointer, so a profile that has gone
    // leads to the first entry. That entry must exist, as front() on an empty list is undefined.
    return profile ? profile : &SoilProfile::all().front();
}

bool SoilAttributeMapManager::recordFits(uint32_t columns, uint32_t rows, unsigned k, unsigned m)
{
    // The size is worked out for the layer limit m, not for the layers pages hold now. A record of
    // exactly LIMIT bytes is accepted.
    const std::size_t bytes = PageRecordSize::soilBytes(columns, rows, k, m);
    if (bytes <= PageRecordSize::LIMIT)
        return true;
    QUORVIS_LOG(soilManagerCategory, LEVEL_ERROR,
                "Refusing soil pages of " << columns << " x " << rows << " posts with " << 2 * k + 1
                                          << " attributes and at most " << m << " layers a post: a record of "
                                          << bytes << " bytes exceeds the limit of " << PageRecordSize::LIMIT
                                          << " bytes");
    return false;
}

bool SoilAttributeMapManager::setAttributeSettings(unsigned k, unsigned m)
{
    // Both caps follow from the one-byte fields of a record: k = 127 gives 2 * 127 + 1 = 255
    // attributes, and a post's layer count is also a uint8_t. At least one layer is kept because
    // addToTop reads a limit of 0 as no limit.
    k = std::min(k, 127u);
    m = std::max(1u, std::min(m, 255u));
    // Tested before any member changes, so refused settings leave both manager and factory as they
    // were. Accepted ones reach pages made from now on; existing pages keep the values they were
    // built with.
    if (!recordFits(gridDimensions[0], gridDimensions[1], k, m))
        return false;
    attributePairs = k;
    maxSegmentsPerPost = m;
    factory->setSettings(attributePairs, maxSegmentsPerPost);
    return true;
}

// Runs the operation once, on the page that toPagePost picks, and copies the finished post to the
// other holders. Running it on each copy instead would overwrite the caller's captured result and
// could let the copies drift apart. When no page can be made the operation does not run.
template <typename Operation>
void SoilAttributeMapManager::applyToPost(int64_t i, int64_t j, Operation operation)
{
    const DynamicTerrainPagePost post = toPagePost(i, j);
    SoilAttributeMap* page = getOrCreateSoilAttributeMap(post.index);
    if (!page)
        return;
    const uint32_t c = post.column;
    const uint32_t r = post.row;
    operation(page->getPost(c, r), page->getMaxSegments());
    // Set after the operation, which may have put in layers that do not carry this page's post
    // area yet.
    page->getPost(c, r).setPostArea(getPostArea());
    page->updateChanged(c, r, true);
    const SoilAttributePost& result = page->getPost(c, r);
    // Neighbouring pages share their border posts, so the last column and row are passed: 64 for a
    // page of 65 columns. Holders not loaded are skipped; they take the border when they are
    // created and stitched.
    PageGrid::forEachOtherHolder(post, gridDimensions[0] - 1, gridDimensions[1] - 1,
                                 [&](const DynamicTerrainPageIndex& index, uint32_t oc, uint32_t orow)
                                 {
                                     if (SoilAttributeMap* other = getSoilAttributeMap(index))
                                     {
                                         other->getPost(oc, orow) = result;
                                         other->updateChanged(oc, orow, true);
                                     }
                                 });
}

SoilAttributeSegment SoilAttributeMapManager::takeSoil(int64_t i, int64_t j, float metres)
{
    SoilAttributeSegment taken;
    applyToPost(i, j, [&](SoilAttributePost& post, unsigned) { taken = post.removeFromTop(metres); });
    return taken;
}

float SoilAttributeMapManager::putSoil(int64_t i, int64_t j, const SoilAttributeSegment& soil)
{
    // Growth is measured from the column, because invalid or empty soil adds nothing and mixing
    // into a layer need not add the segment's own length.
    float grown = 0.0f;
    applyToPost(i, j,
                [&](SoilAttributePost& post, unsigned maxSegments)
                {
                    const float before = post.getTotalLength();
                    post.addToTop(soil, maxSegments);
                    grown = post.getTotalLength() - before;
                });
    return grown;
}

float SoilAttributeMapManager::pressSoil(int64_t i, int64_t j, float metres)
{
    float left = 0.0f;
    applyToPost(i, j,
                [&](SoilAttributePost& post, unsigned maxSegments)
                { left = post.pressTop(metres, maxSegments); });
    return left;
}

// May create the page, although it only reads. The segment is returned by value, so later changes
// to the post do not reach it; without a page it is a default segment.
SoilAttributeSegment SoilAttributeMapManager::getTopSegment(int64_t i, int64_t j)
{
    SoilAttributeSegment top;
    const DynamicTerrainPagePost post = toPagePost(i, j);
    if (SoilAttributeMap* page = getOrCreateSoilAttributeMap(post.index))
        top = page->getPost(post.column, post.row).getTopSegment();
    return top;
}

void SoilAttributeMapManager::reset()
{
    // Pages are refilled in place, so pointers to them stay good and the factory is not involved.
    for (const auto& entry : soilMaps)
    {
        SoilAttributeMap* page = entry.second;
        utility::Grid2d<SoilAttributePost> posts(page->getNumColumns(), page->getNumRows());
        sampler->sampleSoilAttributes(entry.first, posts);
        for (uint32_t r = 0; r < page->getNumRows(); ++r)
            for (uint32_t c = 0; c < page->getNumColumns(); ++c)
            {
                page->getPost(c, r) = posts(c, r);
                page->getPost(c, r).setPostArea(getPostArea());
                page->updateChanged(c, r, false);
            }
        // These come after the loop so that their values stand whatever the updateChanged calls
        // did.
        page->setChanged(false);
        page->setExportPending(true);
    }
    resetGranularAttributeSegment();
}

} // namespace dt
} // namespace quorvis
