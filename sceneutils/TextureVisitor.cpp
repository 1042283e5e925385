/*
 * Looks at the texture units the state set has attribute lists for and hands on what casts to a
 * texture; a unit without one gives null and is skipped.
 */
#include "sceneutils/TextureVisitor.h"

#include <osg/StateSet>
#include <osg/Texture>

namespace quorvis
{
namespace sceneutils
{

TextureVisitor::TextureVisitor() = default;

TextureVisitor::~TextureVisitor() = default;

void TextureVisitor::apply(osg::StateSet& stateSet)
{
    const unsigned int units = static_cast<unsigned int>(stateSet.getTextureAttributeList().size());
    for (unsigned int unit = 0; unit < units; ++unit)
        if (auto* texture =
                dynamic_cast<osg::Texture*>(stateSet.getTextureAttribute(unit, osg::StateAttribute::TEXTURE)))
            apply(*texture);
}

} // namespace sceneutils
} // namespace quorvis
