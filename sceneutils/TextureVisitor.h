// Hands every texture of every state set of a subgraph to one operation.
#pragma once

#include "sceneutils/StateSetVisitor.h"

namespace osg
{
class Texture;
}

namespace quorvis
{
namespace sceneutils
{

// Textures of any kind on any unit; other texture-unit attributes (environments, generators, matrices) are
// not handed on. A texture shared by several state sets is handed over once per state set.
class TextureVisitor : public StateSetVisitor
{
public:
    TextureVisitor();
    ~TextureVisitor() override;

    using StateSetVisitor::apply;
    void apply(osg::StateSet& stateSet) override;
    virtual void apply(osg::Texture& texture) = 0;
};

} // namespace sceneutils
} // namespace quorvis
