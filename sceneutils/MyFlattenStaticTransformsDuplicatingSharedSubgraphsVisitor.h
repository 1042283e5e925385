// A static-transform flattener that leaves transforms with large translations in place.
#pragma once

#include <osgUtil/Optimizer>

namespace quorvis
{
namespace sceneutils
{

// Static transforms whose translation is at most sqrt(maxTransformMagnitudeSquared) long are replaced by deep
// copies whose vertices carry the transform; larger ones stay, so that far-off geometry keeps its precision.
// A large transform found below a flattened one is wrapped in a matrix transform carrying what was flattened
// above it, so its children are still placed by its own matrix first.
class MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor
    : public osgUtil::Optimizer::FlattenStaticTransformsDuplicatingSharedSubgraphsVisitor
{
public:
    explicit MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor(double maxTransformMagnitudeSquared);
    ~MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor() override;

    static void process(osg::Node* node, double maxSquared);

    void apply(osg::LOD& lod) override;
    void apply(osg::Transform& transform) override;
    void apply(osg::Group& group) override;
    void apply(osg::Drawable& drawable) override;
    using osgUtil::Optimizer::FlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::apply;

    void originalApply(osg::Transform& transform);

private:
    // The group before the visited node in the node path, or null.
    osg::Group* pathParent() const;
    void replaceInPath(osg::Node& old, osg::Node* replacement, const char* what);

    double maxTransformMagnitudeSquared;
};

} // namespace sceneutils
} // namespace quorvis
