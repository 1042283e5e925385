/*
 * Connects the data model's soil pages to drawing. A page is built from a cached record or sampled
 * by the base, and then paints into images shared by a block of neighbouring pages. Painting just
 * puts the block in a pending set; updateMaps later uploads the pending blocks and empties the
 * sets, so repaints in between share one upload. Block lookup, pixel offset and upload all rest on
 * the same division of page indices, so these must change together.
 */
#include "terrain/OsgSoilAttributeMapManager.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapUpdate.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/OsgSoilAttributeMap.h"
#include "terrain/OsgSoilAttributeMapFactory.h"
#include "terrain/PageRecords.h"
#include "terrain/SoilAttributeMapImage.h"
#include "terrain/TerrainManager.h"

#include <osg/UserDataContainer>
#include <osg/ValueObject>
#include <osgUtil/LineSegmentIntersector>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(attributeMapCategory, "terrain.osgattributemap");

namespace
{
gmtl::Vec3d widen(const KDIS::DATA_TYPE::Vector& v)
{
    return gmtl::Vec3d(v.GetX(), v.GetY(), v.GetZ());
}
} // namespace

unsigned OsgSoilAttributeSampler::getSoilCode(const gmtl::Vec3d& point)
{
    osg::ref_ptr<osgUtil::LineSegmentIntersector> hits =
        TerrainManager::instance()->intersectOriginalTerrain(point, true);
    if (!hits->containsIntersections())
        return 0;
    const osg::NodePath& path = hits->getFirstIntersection().nodePath;
    if (path.empty())
        return 0;
    osg::Node* node = path.back();
    // The node may itself be a container; if not, its attached one is used, which is null when no
    // user data was set.
    osg::UserDataContainer* container = dynamic_cast<osg::UserDataContainer*>(node);
    if (!container)
        container = node->getUserDataContainer();
    if (!container)
        return 0;
    // A missing "SMC" entry and one of another value type both end as null here, and so as 0.
    const auto* code = dynamic_cast<const osg::ShortValueObject*>(container->getUserObject("SMC"));
    return code ? unsigned(code->getValue()) : 0u;
}

OsgSoilAttributeMapManager::OsgSoilAttributeMapManager()
    : dt::SoilAttributeMapManager(&soilSampler), pageFactory(std::make_unique<OsgSoilAttributeMapFactory>())
{
    // The factory is a member, built after the base, so it can be passed on no earlier than here.
    setSoilAttributeMapFactory(pageFactory.get());
}

OsgSoilAttributeMapManager::~OsgSoilAttributeMapManager()
{
    // Pages go first, while the factory that owns them still exists; the base then drops its
    // pointer before the member is destroyed.
    clear();
    setSoilAttributeMapFactory(nullptr);
}

dt::SoilAttributeMap*
OsgSoilAttributeMapManager::createSoilAttributeMap(const dt::DynamicTerrainPageIndex& index)
{
    QUORVIS_LOG(attributeMapCategory, LEVEL_INFO,
                "Creating osg soil attribute map " << index.x << ", " << index.y);
    if (!TerrainManager::instance()->isSoilServer() && prefetchedSoilAttributeMapCache.contains(index))
    {
        const KDIS::PDU::Soil_Attribute_Map_PDU* pdu = prefetchedSoilAttributeMapCache.get(index);
        dt::SoilAttributeMap* page = createFromCachedRecord(index, *pdu);
        // The cache owns the PDU and deletes it on removal, so the page is built first. A refused
        // record is removed too and is not tried again.
        prefetchedSoilAttributeMapCache.remove(index);
        if (page)
            return page;
    }
    return dt::SoilAttributeMapManager::createSoilAttributeMap(index);
}

dt::SoilAttributeMap*
OsgSoilAttributeMapManager::createFromCachedRecord(const dt::DynamicTerrainPageIndex& index,
                                                   const KDIS::PDU::Soil_Attribute_Map_PDU& pdu)
{
    const KDIS::DATA_TYPE::WorldCoordinates& corner = pdu.GetSouthWestCorner();
    dt::SoilAttributeMapUpdate update(
        gridDimensions[0], gridDimensions[1], gmtl::Vec3d(corner.GetX(), corner.GetY(), corner.GetZ()),
        widen(pdu.GetNorthWestVector()), widen(pdu.GetSouthEastVector()), pdu.GetNumAttributes(),
        pdu.GetMaxSegmentMass(), pdu.GetMaxSegmentLength(), pdu.GetNumSegments(), pdu.GetSegmentLengths(),
        pdu.GetAttributeValues(), pdu.GetAttributeTypes());
    // Checked before anything is created, so a refused record leaves no page behind to undo.
    if (pdu.GetNumberOfCols() != gridDimensions[0] || pdu.GetNumberOfRows() != gridDimensions[1] ||
        !update.isValid())
    {
        QUORVIS_LOG(attributeMapCategory, LEVEL_WARN,
                    "Dropping cached soil page record for page "
                        << index.x << ", " << index.y << ": " << pdu.GetNumberOfCols() << " x "
                        << pdu.GetNumberOfRows() << " posts with " << pdu.GetNumSegments().size()
                        << " segment counts, " << pdu.GetSegmentLengths().size() << " lengths, "
                        << pdu.GetAttributeValues().size() << " values and " << pdu.GetAttributeTypes().size()
                        << " types do not fit pages of " << gridDimensions[0] << " x " << gridDimensions[1]
                        << " posts; sampling the page");
        return nullptr;
    }
    const std::array<gmtl::Vec3d, 4> corners =
        dt::DynamicTerrainManager::instance()->getHeightMapManager()->getLocalCorners(update);
    // The record arrives geocentric, so the update is rewritten in local coordinates before the
    // import reads it. Corners 0, 1 and 3 are the origin and the ends of its two edges;
    // subtracting the origin turns those ends into vectors.
    update.setOrigin(corners[0]);
    update.setNorthWestVector(corners[1] - corners[0]);
    update.setSouthEastVector(corners[3] - corners[0]);

    utility::Grid2d<dt::SoilAttributePost> posts(getNumColumns(), getNumRows());
    dt::SoilAttributeMap* page =
        factory->createSoilAttributeMap(index, postSpacing[0], postSpacing[1], posts);
    page->setOrigin(corners[0]);
    page->importPduData(update, update.getOrigin(), update.getNorthWestVector(), update.getSouthEastVector());
    stitchToNeighbors(page, false, false);
    // Registered after import and stitching, so textures are bound to a page that already has its
    // data.
    addSoilAttributeMap(page);
    return page;
}

void OsgSoilAttributeMapManager::addSoilAttributeMap(dt::SoilAttributeMap* page)
{
    dt::SoilAttributeMapManager::addSoilAttributeMap(page);
    if (auto* drawn = dynamic_cast<OsgSoilAttributeMap*>(page))
        drawn->associateTextures();
}

OsgSoilAttributeMap*
OsgSoilAttributeMapManager::getOsgSoilAttributeMap(const dt::DynamicTerrainPageIndex& index) const
{
    return dynamic_cast<OsgSoilAttributeMap*>(getSoilAttributeMap(index));
}

void OsgSoilAttributeMapManager::setDebugGeometry(osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator)
{
    debugGeometry = generator;
}

osg::ref_ptr<sceneutils::SimpleGeometryGenerator> OsgSoilAttributeMapManager::getDebugGeometry() const
{
    return debugGeometry;
}

void OsgSoilAttributeMapManager::updateDebugGeometry()
{
    if (debugGeometry)
        refreshDebugGeometry();
}

void OsgSoilAttributeMapManager::refreshDebugGeometry()
{
    // Needs a generator, which updateDebugGeometry checks. Starting from empty lets the shapes of
    // removed pages disappear.
    debugGeometry->clear();
    for (const auto& entry : soilMaps)
        if (const auto* page = dynamic_cast<const OsgSoilAttributeMap*>(entry.second))
            page->makeDebugGeometry(*debugGeometry);
    debugGeometry->bubbleUpTransform();
    debugGeometry->dirtyBound();
}

void OsgSoilAttributeMapManager::setSqrtNumPagesPerImage(unsigned pages)
{
    // Block indices are quotients by this value, so 0 would divide by zero.
    if (pages == 0)
    {
        QUORVIS_LOG(attributeMapCategory, LEVEL_WARN,
                    "Refusing 0 pages per side of a soil image block; keeping " << sqrtNumPagesPerImage);
        return;
    }
    sqrtNumPagesPerImage = pages;
}

void OsgSoilAttributeMapManager::onSoilAttributeMapUpdate(const KDIS::PDU::Soil_Attribute_Map_PDU& pdu)
{
    applySoilPagePdu(*this, pdu);
}

OsgSoilAttributeMapManager::BlockIndex
OsgSoilAttributeMapManager::getSoilAttributeImageMapIndex(const dt::DynamicTerrainPageIndex& index) const
{
    // Signed division rounds toward zero and would put pages -31 to 31 in one block of 32.
    // Unsigned, page 40 lies in block 1 and page -1 in block 4294967295 / 32 = 134217727.
    return BlockIndex(int32_t(uint32_t(index.x) / sqrtNumPagesPerImage),
                      int32_t(uint32_t(index.y) / sqrtNumPagesPerImage));
}

dt::DynamicTerrainPageIndex OsgSoilAttributeMapManager::firstPageOf(const BlockIndex& block) const
{
    // Undoes the division: 32 x 134217727 = 4294967264, which as a signed number is page -32, the
    // first of the block that holds page -1.
    return dt::DynamicTerrainPageIndex(int32_t(sqrtNumPagesPerImage * uint32_t(block.x)),
                                       int32_t(sqrtNumPagesPerImage * uint32_t(block.y)));
}

void OsgSoilAttributeMapManager::getImageOffset(const dt::DynamicTerrainPageIndex& index, uint32_t& x,
                                                uint32_t& y) const
{
    const dt::DynamicTerrainPageIndex first = firstPageOf(getSoilAttributeImageMapIndex(index));
    // Both indices are subtracted unsigned, giving 0 up to one less than the pages per side. For
    // page -1 and 32 pages that is 4294967295 - 4294967264 = 31, so with 50 columns x is 1550.
    x = (uint32_t(index.x) - uint32_t(first.x)) * gridDimensions[0];
    y = (uint32_t(index.y) - uint32_t(first.y)) * gridDimensions[1];
}

SoilAttributeMapImage* OsgSoilAttributeMapManager::getSoilAttributeImage(
    std::map<BlockIndex, std::unique_ptr<SoilAttributeMapImage>>& images,
    const dt::DynamicTerrainPageIndex& index)
{
    // Looking up a new block adds an empty pointer, filled at once below. The map keeps ownership,
    // so the returned pointer lasts until clear.
    std::unique_ptr<SoilAttributeMapImage>& image = images[getSoilAttributeImageMapIndex(index)];
    if (!image)
        image = std::make_unique<SoilAttributeMapImage>(gridDimensions[0] * sqrtNumPagesPerImage,
                                                        gridDimensions[1] * sqrtNumPagesPerImage);
    return image.get();
}

SoilAttributeMapImage* OsgSoilAttributeMapManager::getAttributeImage(const dt::DynamicTerrainPageIndex& index)
{
    return getSoilAttributeImage(attributeImages, index);
}

SoilAttributeMapImage* OsgSoilAttributeMapManager::getWaterImage(const dt::DynamicTerrainPageIndex& index)
{
    return getSoilAttributeImage(waterImages, index);
}

void OsgSoilAttributeMapManager::updateAttributeImage(const dt::DynamicTerrainPageIndex& index)
{
    if (OsgSoilAttributeMap* page = getOsgSoilAttributeMap(index))
    {
        page->updateAttributeImage();
        // Marked after painting, and a block marked twice counts once: 1024 pages of a 32 x 32
        // block lead to one upload.
        pendingAttributeBlocks.insert(getSoilAttributeImageMapIndex(index));
    }
}

void OsgSoilAttributeMapManager::updateWaterImage(const dt::DynamicTerrainPageIndex& index)
{
    if (OsgSoilAttributeMap* page = getOsgSoilAttributeMap(index))
    {
        page->updateWaterImage();
        pendingWaterBlocks.insert(getSoilAttributeImageMapIndex(index));
    }
}

void OsgSoilAttributeMapManager::updateImages()
{
    for (const auto& entry : soilMaps)
    {
        updateAttributeImage(entry.first);
        updateWaterImage(entry.first);
    }
}

void OsgSoilAttributeMapManager::updateMaps()
{
    // Runs first, so blocks marked while pages update are uploaded in this same call.
    dt::SoilAttributeMapManager::updateMaps();
    // The upload takes a page index, and the block's first page leads back to the same block.
    for (const BlockIndex& block : pendingAttributeBlocks)
        uploadAttributeTexture(firstPageOf(block));
    pendingAttributeBlocks.clear();
    for (const BlockIndex& block : pendingWaterBlocks)
        uploadWaterTexture(firstPageOf(block));
    pendingWaterBlocks.clear();
}

void OsgSoilAttributeMapManager::uploadAttributeTexture(const dt::DynamicTerrainPageIndex& index)
{
    getAttributeImage(index)->upload(8);
}

void OsgSoilAttributeMapManager::uploadWaterTexture(const dt::DynamicTerrainPageIndex& index)
{
    getWaterImage(index)->upload(9);
}

void OsgSoilAttributeMapManager::clear()
{
    // Pages let go of their textures while the images still exist, and the base runs last because
    // this loop needs soilMaps filled.
    for (const auto& entry : soilMaps)
        if (auto* page = dynamic_cast<OsgSoilAttributeMap*>(entry.second))
            page->detachTextures();
    attributeImages.clear();
    waterImages.clear();
    // Left in place, these blocks would have the next updateMaps make and upload new images for
    // pages that are gone.
    pendingAttributeBlocks.clear();
    pendingWaterBlocks.clear();
    dt::SoilAttributeMapManager::clear();
}

dt::SoilAttributeMap* OsgSoilAttributeMapManager::removePage(const dt::DynamicTerrainPageIndex& index)
{
    dt::SoilAttributeMap* page = dt::SoilAttributeMapManager::removePage(index);
    if (page)
        factory->releaseSoilAttributeMap(page);
    return nullptr;
}

} // namespace terrain
} // namespace quorvis
