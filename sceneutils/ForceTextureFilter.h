// Sets the minification filter of every texture of a subgraph.
#pragma once

#include "sceneutils/TextureVisitor.h"

#include <osg/Texture>

namespace quorvis
{
namespace sceneutils
{

// Magnification, wrap modes and images are left alone. Rectangle textures have no mipmaps, so a mipmapped
// filter is not forced on them (it would leave them incomplete and unsampleable).
class ForceTextureFilter : public TextureVisitor
{
public:
    explicit ForceTextureFilter(osg::Texture::FilterMode filter);
    ~ForceTextureFilter() override;

    using TextureVisitor::apply;
    void apply(osg::Texture& texture) override;

private:
    osg::Texture::FilterMode filter;
};

} // namespace sceneutils
} // namespace quorvis
