/*
 * Brings the textures of one terrain page up to date from a state attribute callback. Three float
 * buffers hold the page's marks, loose soil and depth, and a non-zero dirty makes the next
 * callback hand them to their textures. The same call then lets the soil manager refresh the
 * attribute and water images for the page's index, if it reports them as updated.
 */
#include "terrain/TextureUpdater.h"

#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/OsgSoilAttributeMapManager.h"

#include <osg/Image>
#include <osg/Texture2D>

namespace quorvis
{
namespace terrain
{

TextureUpdater::TextureUpdater(const dt::DynamicTerrainPageIndex& index, OsgHeightMap* page, uint32_t columns,
                               uint32_t rows, int marksUnit, int looseSoilUnit, int depthUnit)
    : index(index), page(page), columns(columns), rows(rows), units{marksUnit, looseSoilUnit, depthUnit}
{
    // The size is fixed here at one zeroed float per post. The cast comes before the product so
    // that it isn't computed in 32 bits.
    for (std::vector<float>& buffer : buffers)
        buffer.assign(std::size_t(columns) * rows, 0.0f);
}

void TextureUpdater::operator()(osg::StateAttribute*, osg::NodeVisitor*)
{
    if (!page)
        return;
    if (dirty)
    {
        uploadBuffers();
        // Any non-zero value uploads all three buffers, and one clear covers them all.
        dirty = 0;
    }
    auto* soil = dynamic_cast<OsgSoilAttributeMapManager*>(
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager());
    if (!soil)
        return;
    if (soil->getAttributesUpdated(index))
        soil->updateAttributeImage(index);
    if (soil->getWaterUpdated(index))
        soil->updateWaterImage(index);
}

void TextureUpdater::uploadBuffers()
{
    osg::StateSet* state = page->getOrCreateStateSet();
    // The index b pairs each buffer with its texture unit, so both arrays must keep the same
    // order.
    for (int b = 0; b < 3; ++b)
    {
        auto* texture = dynamic_cast<osg::Texture2D*>(
            state->getTextureAttribute(unsigned(units[b]), osg::StateAttribute::TEXTURE));
        // Textures are not created here: a unit without a 2D texture is skipped and the others
        // still get their data.
        if (!texture)
            continue;
        osg::ref_ptr<osg::Image> image = texture->getImage();
        if (!image)
            image = new osg::Image;
        // One float per post, read in place: the buffers outlive the image's use of them.
        image->setImage(int(columns), int(rows), 1, 1, GL_RED, GL_FLOAT,
                        reinterpret_cast<unsigned char*>(buffers[b].data()), osg::Image::NO_DELETE, 1);
        // The image keeps a pointer into the buffer and does not free it, so the buffer must not
        // be resized while the texture uses it.
        texture->setImage(image.get());
        state->setTextureAttributeAndModes(unsigned(units[b]), texture, osg::StateAttribute::ON);
    }
}

} // namespace terrain
} // namespace quorvis
