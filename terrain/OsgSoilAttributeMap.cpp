/*
 * Ties a soil page to the drawn height page of the same index and to block images that it shares
 * with other pages. Each update first tries to bind the block's textures to the height page, which
 * may arrive later than the soil, and a successful bind asks the manager for repaints. Painting
 * picks an updater by the manager's draw mode and writes through one common loop at the page's
 * offset in the image. Debug lines and state records read the page's posts separately and need no
 * textures.
 */
#include "terrain/OsgSoilAttributeMap.h"

#include "logging/Logger.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/KException.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/ImageUpdater.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/PageRecords.h"
#include "terrain/SoilAttributeMapImage.h"

#include <osg/Node>
#include <osg/Uniform>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(soilPageCategory, "terrain.osgattributemap");

namespace
{

// Shared by associateTextures and detachTextures, so that the uniform removed is the one that was
// added.
const char* const OFFSET_UNIFORM = "SoilAttributeTextureOffset";

// Null when the data model has no soil manager or one of another class; callers must test the
// result.
OsgSoilAttributeMapManager* soilManager()
{
    return dynamic_cast<OsgSoilAttributeMapManager*>(
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager());
}

osg::Vec3 toOsg(const gmtl::Vec3d& v)
{
    return osg::Vec3(float(v[0]), float(v[1]), float(v[2]));
}

} // namespace

OsgSoilAttributeMap::OsgSoilAttributeMap(const dt::DynamicTerrainPageIndex& index, float spacingX,
                                         float spacingY, unsigned numAttributes,
                                         const std::vector<uint8_t>& attributeTypes, float maxSegments,
                                         const utility::Grid2d<dt::SoilAttributePost>& posts)
    : dt::SoilAttributeMap(index, spacingX, spacingY, numAttributes, attributeTypes, maxSegments, posts)
{
}

void OsgSoilAttributeMap::update()
{
    associateTextures();
    dt::SoilAttributeMap::update();
}

void OsgSoilAttributeMap::associateTextures()
{
    if (texturesAssociated)
        return;
    dt::HeightMapManager* heights = dt::DynamicTerrainManager::instance()->getHeightMapManager();
    // A cast across to the scene-node side of the page; it gives null for a missing page too. The
    // early return below leaves texturesAssociated false, which is what makes the next update try
    // again.
    auto* heightPage = dynamic_cast<osg::Node*>(heights ? heights->getHeightMap(index) : nullptr);
    OsgSoilAttributeMapManager* manager = soilManager();
    if (!heightPage || !manager)
        return;
    osg::StateSet* stateSet = heightPage->getOrCreateStateSet();
    stateSet->setTextureAttributeAndModes(HeightMapGroup::SOIL_ATTRIBUTE_UNIT,
                                          manager->getAttributeImage(index)->getTexture().get(),
                                          osg::StateAttribute::ON);
    stateSet->setTextureAttributeAndModes(HeightMapGroup::WATER_UNIT,
                                          manager->getWaterImage(index)->getTexture().get(),
                                          osg::StateAttribute::ON);
    uint32_t x = 0;
    uint32_t y = 0;
    // The offset comes back in pixels and the uniform wants it in pages: with 64 columns per page,
    // x = 128 becomes 2, the third page along the block's side.
    manager->getImageOffset(index, x, y);
    stateSet->addUniform(new osg::Uniform(
        OFFSET_UNIFORM, osg::Vec3(float(x / manager->getNumColumns()), float(y / manager->getNumRows()),
                                  float(manager->getSqrtNumPagesPerImage()))));
    // Held by an observer pointer, so the soil page does not keep the height page's state set
    // alive and detachTextures can tell whether it still exists.
    boundStateSet = stateSet;
    texturesAssociated = true;
    manager->updateAttributeImage(index);
    manager->updateWaterImage(index);
}

void OsgSoilAttributeMap::detachTextures()
{
    osg::ref_ptr<osg::StateSet> stateSet;
    if (!boundStateSet.lock(stateSet))
        return;
    stateSet->removeTextureAttribute(HeightMapGroup::SOIL_ATTRIBUTE_UNIT, osg::StateAttribute::TEXTURE);
    stateSet->removeTextureAttribute(HeightMapGroup::WATER_UNIT, osg::StateAttribute::TEXTURE);
    stateSet->removeUniform(OFFSET_UNIFORM);
    boundStateSet = nullptr;
}

void OsgSoilAttributeMap::updateAttributeImage()
{
    // Cleared before painting, so the flag goes down even when there is no manager or the draw
    // mode has no updater for this image.
    setAttributesChanged(false);
    OsgSoilAttributeMapManager* manager = soilManager();
    if (!manager)
        return;
    if (const ImageUpdater* updater = ImageUpdater::forAttributeImage(manager->getSoilDrawMode()))
        imageUpdateLoop(*updater, *manager->getAttributeImage(index), *manager);
}

void OsgSoilAttributeMap::updateWaterImage()
{
    setWaterChanged(false);
    OsgSoilAttributeMapManager* manager = soilManager();
    if (!manager)
        return;
    if (const ImageUpdater* updater = ImageUpdater::forWaterImage(manager->getSoilDrawMode()))
        imageUpdateLoop(*updater, *manager->getWaterImage(index), *manager);
}

void OsgSoilAttributeMap::imageUpdateLoop(const ImageUpdater& updater, SoilAttributeMapImage& image,
                                          OsgSoilAttributeMapManager& manager)
{
    const std::size_t bytesPerPixel = image.getBytesPerPixel();
    const std::size_t width = image.getImageWidth();
    uint32_t x = 0;
    uint32_t y = 0;
    manager.getImageOffset(index, x, y);
    // Widened before adding so that the sums cannot wrap at 32 bits. A page of 64 columns at x =
    // 192 just fits a width of 256; at x = 256 it would end at 320 and is refused before a byte is
    // written.
    if (std::size_t(x) + columns > width || std::size_t(y) + rows > image.getImageHeight())
    {
        QUORVIS_LOG(soilPageCategory, LEVEL_WARN,
                    "Soil page " << index.x << ", " << index.y << " does not fit its block image of " << width
                                 << " x " << image.getImageHeight() << " pixels; not painted");
        return;
    }
    uint8_t* data = image.getImageData();
    // The byte offset steps by the full image width per row, not the page's. With width 256, 4
    // bytes per pixel and the page at x = 64, y = 0, post c = 2, r = 1 lands at (256 + 2 + 64) * 4
    // = 1288.
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            updater.update(*this, c, r, ((y + r) * width + c + x) * bytesPerPixel, data);
}

void OsgSoilAttributeMap::makeDebugGeometry(sceneutils::SimpleGeometryGenerator& generator) const
{
    for (uint32_t c = 0; c < columns; ++c)
        for (uint32_t r = 0; r < rows; ++r)
        {
            const dt::SoilAttributePost& post = getPost(c, r);
            for (unsigned s = 0; s < post.getNumSegments(); ++s)
            {
                float z0 = 0.0f;
                float z1 = 0.0f;
                // A layer without both a start and an end height is left out, while the post's
                // other layers are still drawn.
                if (!getSegmentStartHeight(c, r, s, z0) || !getSegmentEndHeight(c, r, s, z1))
                    continue;
                const dt::SoilAttributeSegment& segment = post.getSegment(s);
                // Clay adds to red, silt to green and sand to both: fractions of 0.2 clay, 0.5
                // sand and 0.3 silt give red 0.7 and green 0.8. Blue is water alone.
                const osg::Vec4 colour(segment.getClayPercentage() + segment.getSandPercentage(),
                                       segment.getSiltPercentage() + segment.getSandPercentage(),
                                       segment.getWaterVolumePercentage(), 1.0f);
                generator.addLine(toOsg(gridCoordToTerrainLocal(c, r, z0)),
                                  toOsg(gridCoordToTerrainLocal(c, r, z1)), colour);
            }
        }
    sceneutils::ShaderGenerator::instance()->process(&generator, false, false, false, true);
}

void OsgSoilAttributeMap::serialize(KDIS::UTILS::DIS_Logger_Record& record) const
{
    KDIS::PDU::Soil_Attribute_Map_PDU pdu;
    if (!makeSoilPagePdu(*this, pdu))
        return;
    try
    {
        // Encode runs before Record is entered, so an exception while encoding leaves the record
        // untouched. Only KException is caught; other exceptions pass to the caller.
        record.Record(0, pdu.Encode());
    }
    catch (const KDIS::KException& error)
    {
        QUORVIS_LOG(soilPageCategory, LEVEL_CRIT,
                    "Failed to serialize soil attribute map : " << error.GetText());
    }
}

} // namespace terrain
} // namespace quorvis
