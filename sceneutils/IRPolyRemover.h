// Hides the infrared-only polygons of a model.
#pragma once

#include <osg/NodeVisitor>

namespace quorvis
{
namespace sceneutils
{

// Visits every child and sets node mask 0 on each leaf geometry node (a geode, or a drawable, which is a node
// too) that has a description containing "IRpoly". Nothing else changes.
class IRPolyRemover : public osg::NodeVisitor
{
public:
    IRPolyRemover();
    ~IRPolyRemover() override;

    void apply(osg::Geode& geode) override;
    void apply(osg::Drawable& drawable) override;
};

} // namespace sceneutils
} // namespace quorvis
