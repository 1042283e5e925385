/*
 * Flattens short static transforms by copying the subgraph below them and moving its vertices,
 * with the pending matrices kept on the inherited _matrixStack. The apply methods decide by node
 * kind whether to copy; replaceInPath then puts the copy under the visited parent and walks on
 * below it. An empty stack means no flattened matrix is pending, so groups, LODs and drawables are
 * left as they are.
 */
#include "sceneutils/MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor.h"

#include <osg/LOD>
#include <osg/MatrixTransform>
#include <osg/Notify>
#include <osg/PositionAttitudeTransform>

namespace quorvis
{
namespace sceneutils
{

namespace
{

// Vertices get rewritten, so arrays must not be shared with the source. Primitive sets stay shared
// unless the caller adds DEEP_COPY_PRIMITIVES, as originalApply does.
const unsigned int deepCopy =
    osg::CopyOp::DEEP_COPY_NODES | osg::CopyOp::DEEP_COPY_DRAWABLES | osg::CopyOp::DEEP_COPY_ARRAYS;

osg::Vec3d translationOf(const osg::Transform& transform)
{
    if (const osg::MatrixTransform* matrix = transform.asMatrixTransform())
        return matrix->getMatrix().getTrans();
    if (const osg::PositionAttitudeTransform* pat = transform.asPositionAttitudeTransform())
        return pat->getPosition();
    return osg::Vec3d();
}

} // namespace

MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::
    MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor(double maxTransformMagnitudeSquared)
    : maxTransformMagnitudeSquared(maxTransformMagnitudeSquared)
{
}

MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::
    ~MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor() = default;

void MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::process(osg::Node* node, double maxSquared)
{
    if (!node)
        return;
    MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor visitor(maxSquared);
    node->accept(visitor);
}

osg::Group* MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::pathParent() const
{
    const osg::NodePath& path = getNodePath();
    return path.size() >= 2 ? path[path.size() - 2]->asGroup() : nullptr;
}

void MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::replaceInPath(osg::Node& old,
                                                                               osg::Node* replacement,
                                                                               const char* what)
{
    if (osg::Group* parent = pathParent())
    {
        parent->replaceChild(&old, replacement);
        // Nodes visited next look up their parent in the path, so it must name the copy. Calling
        // traverse, not accept, keeps apply from running on the copy and moving an LOD's centre
        // twice.
        _nodePath.back() = replacement;
        traverse(*replacement);
    }
    else
        OSG_NOTICE << "No parent for this " << what << std::endl;
}

void MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::apply(osg::Transform& transform)
{
    osg::ref_ptr<osg::Transform> keep(&transform); // replacing it in its parent may drop the last reference
    // Only the transform's own translation is tested. With a limit of 10000, (60, 80, 0) gives
    // 3600 + 6400 = 10000 and is flattened, while (60, 81, 0) gives 10161 and stays.
    if (translationOf(transform).length2() <= maxTransformMagnitudeSquared)
    {
        originalApply(transform);
        return;
    }
    osg::Group* parent = pathParent();
    if (_matrixStack.empty() || !parent)
    {
        traverse(transform);
        return;
    }
    // What was flattened above must apply after this transform, not be baked in below it.
    osg::ref_ptr<osg::MatrixTransform> carrier = new osg::MatrixTransform(_matrixStack.back());
    parent->replaceChild(&transform, carrier);
    carrier->addChild(&transform);
    std::vector<osg::Matrix> flattenedAbove;
    // The carrier now applies the flattened matrix, so the stack must be empty below it, or
    // vertices would take that matrix twice. With a scale of 2 flattened above a shift of 1000, a
    // vertex at 1 goes to 1001 and then 2002; baking the scale in below would give 1002.
    flattenedAbove.swap(_matrixStack);
    traverse(transform);
    _matrixStack.swap(flattenedAbove);
}

void MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::originalApply(osg::Transform& transform)
{
    osg::ref_ptr<osg::Transform> keep(&transform);
    if (transform.getDataVariance() != osg::Object::STATIC || getNodePath().size() < 2)
    {
        traverse(transform);
        return;
    }
    osg::Matrix matrix = _matrixStack.empty() ? osg::Matrix::identity() : _matrixStack.back();
    transform.computeLocalToWorldMatrix(matrix, this);
    _matrixStack.push_back(matrix);
    // Built as a plain Group, the copy keeps the children but drops the matrix, which lives only
    // on the stack until the pop.
    osg::ref_ptr<osg::Group> group =
        new osg::Group(transform, osg::CopyOp(deepCopy | osg::CopyOp::DEEP_COPY_PRIMITIVES));
    replaceInPath(transform, group.get(), "Group");
    _matrixStack.pop_back();
}

void MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::apply(osg::Group& group)
{
    osg::ref_ptr<osg::Group> keep(&group);
    // A shared group is copied for this parent alone, since its other parents may need another
    // matrix or none.
    if (!_matrixStack.empty() && group.getNumParents() > 1 && getNodePath().size() >= 2)
    {
        osg::ref_ptr<osg::Group> copy = static_cast<osg::Group*>(group.clone(osg::CopyOp(deepCopy)));
        replaceInPath(group, copy.get(), "Group");
    }
    else
        traverse(group);
}

void MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::apply(osg::LOD& lod)
{
    osg::ref_ptr<osg::LOD> keep(&lod);
    auto moveCentre = [this](osg::LOD& target)
    {
        // The centre must move before the walk goes below: one taken from the bounding sphere
        // would otherwise already include the moved vertices and take the matrix twice.
        target.setCenter(target.getCenter() * _matrixStack.back());
        target.setCenterMode(osg::LOD::USER_DEFINED_CENTER);
    };
    if (!_matrixStack.empty() && lod.getNumParents() > 1 && getNodePath().size() >= 2)
    {
        osg::ref_ptr<osg::LOD> copy = new osg::LOD(lod, osg::CopyOp(deepCopy));
        if (pathParent())
            moveCentre(*copy);
        replaceInPath(lod, copy.get(), "LOD");
        return;
    }
    if (!_matrixStack.empty())
        moveCentre(lod);
    traverse(lod);
}

void MyFlattenStaticTransformsDuplicatingSharedSubgraphsVisitor::apply(osg::Drawable& drawable)
{
    // A drawable straight under a flattened group (it has no geode) still takes the flattened matrix.
    if (!_matrixStack.empty())
        transformDrawable(drawable);
}

} // namespace sceneutils
} // namespace quorvis
