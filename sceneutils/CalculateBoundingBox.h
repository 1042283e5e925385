// Measures the box enclosing the drawables of a subgraph, in the frame of the node it starts from.
#pragma once

#include <osg/BoundingBox>
#include <osg/Matrixd>
#include <osg/NodeVisitor>

namespace quorvis
{
namespace sceneutils
{

// Follows matrix transforms and only the active children of osgSim multi-switches. Other transforms
// (position-attitude, DOF and the like) are followed without their transformation, billboards are not
// counted, and nodes whose mask is 0 are skipped. A drawable straight under a group counts like one in a
// geode.
class CalculateBoundingBox : public osg::NodeVisitor
{
public:
    CalculateBoundingBox();
    CalculateBoundingBox(const CalculateBoundingBox& other);
    CalculateBoundingBox& operator=(const CalculateBoundingBox& other);
    ~CalculateBoundingBox() override;

    // The box of `node`'s drawables; invalid (minimum above maximum) when there are none.
    static osg::BoundingBox process(osg::Node& node);

    osg::BoundingBox& getBoundBox();

    void apply(osg::MatrixTransform& transform) override;
    void apply(osg::Group& group) override;
    void apply(osg::Billboard& billboard) override;
    void apply(osg::Geode& geode) override;
    void apply(osg::Drawable& drawable) override;

private:
    void addBox(const osg::BoundingBox& local);

    osg::BoundingBox box;
    osg::Matrixd accumulatedMatrix;
};

} // namespace sceneutils
} // namespace quorvis
