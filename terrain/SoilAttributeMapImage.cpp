/*
 * Keeps the pixel bytes in a vector and lets an osg::Image point at them, so painting needs no
 * copy on the CPU side.
 */
#include "terrain/SoilAttributeMapImage.h"

#include <osg/Image>

namespace quorvis
{
namespace terrain
{

// The texture starts with an empty image so that upload finds one to fill. Widening to size_t
// first keeps the product from wrapping at 32 bits; 256 x 256 gives 262,144 bytes.
SoilAttributeMapImage::SoilAttributeMapImage(uint32_t width, uint32_t height)
    : width(width), height(height), pixels(std::size_t(width) * height * 4, INITIAL_BYTE),
      texture(new osg::Texture2D(new osg::Image))
{
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::CLAMP_TO_EDGE);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
    texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
}

SoilAttributeMapImage::~SoilAttributeMapImage()
{
    texture->setImage(nullptr);
}

void SoilAttributeMapImage::upload(int)
{
    osg::Image* image = texture->getImage();
    // NO_DELETE leaves the bytes to the vector, which is not resized after construction, so the
    // pointer stays good.
    image->setImage(int(width), int(height), 1, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data(),
                    osg::Image::NO_DELETE, 1);
    texture->setImage(image);
}

} // namespace terrain
} // namespace quorvis
