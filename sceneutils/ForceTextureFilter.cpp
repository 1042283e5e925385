/*
 * Overwrites a texture's minification filter with the one given at construction, except for a
 * rectangle texture under a mipmapped filter.
 */
#include "sceneutils/ForceTextureFilter.h"

#include <osg/TextureRectangle>

namespace quorvis
{
namespace sceneutils
{

namespace
{

bool isMipmapped(osg::Texture::FilterMode filter)
{
    // LINEAR and NEAREST read the base level alone; the remaining modes need further levels.
    return filter != osg::Texture::LINEAR && filter != osg::Texture::NEAREST;
}

} // namespace

ForceTextureFilter::ForceTextureFilter(osg::Texture::FilterMode filter) : filter(filter) {}

ForceTextureFilter::~ForceTextureFilter() = default;

void ForceTextureFilter::apply(osg::Texture& texture)
{
    if (isMipmapped(filter) && dynamic_cast<osg::TextureRectangle*>(&texture))
        return;
    texture.setFilter(osg::Texture::MIN_FILTER, filter);
}

} // namespace sceneutils
} // namespace quorvis
