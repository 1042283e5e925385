/*
 * Moves geometry that lies far from the origin close to it and hands back the offset that puts it
 * in place again, which keeps vertex coordinates small. The create functions compare a distance
 * with a threshold and, if it is reached, bake the negated centre into the graph. The visitor's
 * apply overloads do the baking, reading the offset from the shared member matrix, so that has to
 * be set before the traversal starts. A set of visited addresses keeps shared nodes, drawables and
 * arrays from being moved twice.
 */
#include "sceneutils/BubbleUpTransform.h"

#include "logging/Logger.h"

#include <osg/Billboard>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LOD>
#include <osg/MatrixTransform>
#include <osg/PagedLOD>
#include <osg/PositionAttitudeTransform>
#include <osgSim/LightPointNode>
#include <osgUtil/TransformAttributeFunctor>

namespace quorvis
{
namespace sceneutils
{

QUORVIS_LOG_CATEGORY(bubbleCategory, "sceneutils");

namespace
{

// As a mask override this is combined with each node's own mask, so nodes hidden by a zero mask
// are visited too.
const unsigned int allNodes = 0xffffffff;

// Farthest squared distance of a geode centre (or of a drawable that hangs outside any geode).
class GeodeDistanceChecker : public osg::NodeVisitor
{
public:
    GeodeDistanceChecker() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) { setNodeMaskOverride(allNodes); }

    // The visitor does not accumulate transforms, so the centre is measured in the geode's own
    // coordinates.
    void apply(osg::Geode& geode) override { measure(geode.getBound().center()); }
    void apply(osg::Drawable& drawable) override { measure(drawable.getBound().center()); }

    double maxDistanceSquared = 0.0;

private:
    void measure(const osg::Vec3f& c)
    {
        maxDistanceSquared = std::max(maxDistanceSquared, static_cast<double>(c.length2()));
    }
};

// Moves the light points of light-point nodes. It sees the nodes the bake saw (masks ignored) and stops at
// transforms, whose children already move with them.
class LightPointNodeTranslate : public osg::NodeVisitor
{
public:
    explicit LightPointNodeTranslate(const osg::Vec3& offset)
        : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), offset(offset)
    {
        setNodeMaskOverride(allNodes);
    }

    void apply(osg::Node& node) override
    {
        // A node with several parents is reached once for each of them. The set makes sure its
        // points are shifted the first time only.
        if (auto* lights = dynamic_cast<osgSim::LightPointNode*>(&node))
            if (visited.insert(lights).second)
                for (unsigned int i = 0; i < lights->getNumLightPoints(); ++i)
                {
                    osgSim::LightPoint& point = lights->getLightPoint(i);
                    const osg::Vec3 old = point._position;
                    point._position += offset;
                    QUORVIS_LOG(bubbleCategory, LEVEL_INFO,
                                "Transforming light from " << old.x() << " " << old.y() << " to "
                                                           << point._position.x() << " "
                                                           << point._position.y());
                }
        traverse(node);
    }
    void apply(osg::MatrixTransform&) override {}
    void apply(osg::PositionAttitudeTransform&) override {}

private:
    osg::Vec3 offset;
    std::set<osg::Node*> visited;
};

// Transforms each vertex or normal array once, however many drawables share it.
class OnceAttributeFunctor : public osg::Drawable::AttributeFunctor
{
public:
    // Keeps a reference to the caller's set, so arrays seen in one drawable are remembered for the
    // next.
    OnceAttributeFunctor(const osg::Matrixd& m, std::set<const void*>& seen) : inner(m), seen(seen) {}

    void apply(osg::Drawable::AttributeType type, unsigned int count, osg::Vec3* begin) override
    {
        // The address of the first element identifies the array. If two drawables share one and
        // the offset is -1000, a second pass would move it by -2000.
        if (seen.insert(begin).second)
            inner.apply(type, count, begin);
    }
    void apply(osg::Drawable::AttributeType type, unsigned int count, osg::Vec3d* begin) override
    {
        if (seen.insert(begin).second)
            inner.apply(type, count, begin);
    }

private:
    osgUtil::TransformAttributeFunctor inner;
    std::set<const void*>& seen;
};

osg::Matrixd withoutTranslation(const osg::Matrixd& m)
{
    osg::Matrixd r = m;
    r.setTrans(0.0, 0.0, 0.0);
    return r;
}

} // namespace

BubbleUpTransform::BubbleUpTransform() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN)
{
    setNodeMaskOverride(allNodes);
}

BubbleUpTransform::BubbleUpTransform(const BubbleUpTransform& other)
    : osg::Object(other), osg::NodeVisitor(other), matrix(other.matrix), visited(other.visited)
{
}

// The traversal mode and mask override are copied through their setters. The visited set comes
// along too, so the target skips whatever the source has already moved.
BubbleUpTransform& BubbleUpTransform::operator=(const BubbleUpTransform& other)
{
    if (this != &other)
    {
        setTraversalMode(other.getTraversalMode());
        setNodeMaskOverride(other.getNodeMaskOverride());
        matrix = other.matrix;
        visited = other.visited;
    }
    return *this;
}

BubbleUpTransform::~BubbleUpTransform() = default;

// Leaves the graph and result untouched when the farthest geode centre is nearer than the
// threshold. With a threshold of 1000 and a farthest centre at 900, 1000000 exceeds 810000 and
// nothing is baked; an equal distance is baked.
void BubbleUpTransform::createMatrixForGeodes(osg::ref_ptr<osg::Node> node, double threshold,
                                              osg::Matrixd& result)
{
    // Copied before the bake, which changes the bound it comes from.
    const osg::Vec3f c = node->getBound().center();
    GeodeDistanceChecker checker;
    node->accept(checker);
    if (threshold * threshold > checker.maxDistanceSquared)
        return;
    bakeAround(*node, c, true, result);
}

// Tests the centre of the whole graph instead of the single geodes, and leaves light points where
// they are.
void BubbleUpTransform::createMatrixForGraph(osg::ref_ptr<osg::Node> node, double threshold,
                                             osg::Matrixd& result)
{
    const osg::Vec3f c = node->getBound().center();
    if (threshold * threshold > c.length2())
        return;
    bakeAround(*node, c, false, result);
}

osg::Group* BubbleUpTransform::createTransformForGeodes(osg::ref_ptr<osg::Group> group, double threshold)
{
    // The member matrix serves as the result here. Below the threshold it keeps its value, and the
    // group is still put under a transform.
    createMatrixForGeodes(group, threshold, matrix);
    return underOffset(group.get());
}

osg::Group* BubbleUpTransform::createTransformForGraph(osg::ref_ptr<osg::Group> group, double threshold)
{
    createMatrixForGraph(group, threshold, matrix);
    return underOffset(group.get());
}

// With a centre at x = 5000, a vertex at 5003 is baked to 3, and the returned translation of +5000
// brings it back to 5003. The matrix holds the negative offset during the traversal and the
// positive one afterwards.
void BubbleUpTransform::bakeAround(osg::Node& node, const osg::Vec3f& c, bool moveLights,
                                   osg::Matrixd& result)
{
    matrix = osg::Matrixd::translate(-c);
    node.accept(*this);
    if (moveLights)
    {
        LightPointNodeTranslate lights(-c);
        node.accept(lights);
    }
    matrix = osg::Matrixd::translate(c);
    result = matrix;
}

// The new transform has no owner yet, so the caller must hold it in a ref_ptr or add it to a
// parent. The transform itself keeps a reference to the group.
osg::Group* BubbleUpTransform::underOffset(osg::Group* group) const
{
    auto* transform = new osg::MatrixTransform(matrix);
    transform->addChild(group);
    return transform;
}

// True the first time an address is seen. Nothing here empties the set, so a visitor used again
// skips what it has already moved.
bool BubbleUpTransform::firstVisit(const void* object)
{
    return visited.insert(object).second;
}

void BubbleUpTransform::transformDrawable(osg::Drawable& drawable, const osg::Matrixd& m)
{
    if (!firstVisit(&drawable))
        return;
    OnceAttributeFunctor functor(m, visited);
    drawable.accept(functor);
    if (osg::Geometry* geometry = drawable.asGeometry())
    {
        // Buffer objects keep the old coordinates until the arrays are marked changed.
        if (osg::Array* vertices = geometry->getVertexArray())
            vertices->dirty();
        if (osg::Array* normals = geometry->getNormalArray())
            normals->dirty();
    }
    // The cached bound and display list still describe the old coordinates, so culling and drawing
    // would use stale data without these calls.
    drawable.dirtyBound();
    drawable.dirtyDisplayList();
}

void BubbleUpTransform::apply(osg::PagedLOD& lod)
{
    apply(static_cast<osg::LOD&>(lod));
}

void BubbleUpTransform::apply(osg::LOD& lod)
{
    if (!firstVisit(&lod))
        return;
    const osg::Matrixd r = withoutTranslation(matrix);
    // Measures the scale by the length of a test vector: a uniform scale of 2 gives 2, and the
    // pure translations set by bakeAround give 1, leaving the ranges unchanged.
    const float ratio = (osg::Vec3(1, 1, 1) * r).length() / osg::Vec3(1, 1, 1).length();
    // Must come before the traversal. A centre computed from the bound would already have moved
    // with the children and would be shifted twice.
    lod.setCenter(lod.getCenter() * matrix);
    lod.setCenterMode(osg::LOD::USER_DEFINED_CENTER);
    for (unsigned int i = 0; i < lod.getNumRanges(); ++i)
        lod.setRange(i, lod.getMinRange(i) * ratio, lod.getMaxRange(i) * ratio);
    lod.dirtyBound();
    traverse(lod);
}

void BubbleUpTransform::apply(osg::PositionAttitudeTransform& transform)
{
    if (!firstVisit(&transform))
        return;
    // The children are not traversed, because they follow the transform's position.
    transform.setPosition(transform.getPosition() + matrix.getTrans());
    transform.dirtyBound();
}

void BubbleUpTransform::apply(osg::MatrixTransform& transform)
{
    if (!firstVisit(&transform))
        return;
    // OSG multiplies row vectors from the left, so the offset on the right acts after the node's
    // own matrix, in its parent's coordinates.
    transform.setMatrix(transform.getMatrix() * matrix); // setMatrix marks the inverse and bound dirty
}

void BubbleUpTransform::apply(osg::Billboard& billboard)
{
    if (!firstVisit(&billboard))
        return;
    const osg::Matrixd r = withoutTranslation(matrix);
    const osgUtil::TransformAttributeFunctor rotation(r);
    auto turned = [&rotation](osg::Vec3 v)
    {
        // Multiplying by the inverse from this side is the rule for normals, which keeps them
        // perpendicular under uneven scaling. A zero vector skips the normalising and stays zero.
        v = osg::Matrixd::transform3x3(rotation._im, v);
        if (v.length() > 0.0f)
            v.normalize();
        return v;
    };
    billboard.setAxis(turned(billboard.getAxis()));
    billboard.setNormal(turned(billboard.getNormal()));
    for (unsigned int i = 0; i < billboard.getNumDrawables(); ++i)
    {
        // A billboard's drawables are placed relative to their positions. The position takes the
        // whole offset and the geometry just the part without translation, or the offset would
        // count twice.
        billboard.setPosition(i, billboard.getPosition(i) * matrix);
        if (osg::Drawable* drawable = billboard.getDrawable(i))
            transformDrawable(*drawable, r);
    }
    billboard.dirtyBound();
}

void BubbleUpTransform::apply(osg::Geode& geode)
{
    if (!firstVisit(&geode))
        return;
    // Handles the drawables itself and does not traverse, so they are not visited again through
    // the Drawable overload.
    for (unsigned int i = 0; i < geode.getNumDrawables(); ++i)
        if (osg::Drawable* drawable = geode.getDrawable(i))
            transformDrawable(*drawable, matrix);
    geode.dirtyBound();
}

void BubbleUpTransform::apply(osg::Drawable& drawable)
{
    // A drawable straight under a group has no geode to move it.
    transformDrawable(drawable, matrix);
}

} // namespace sceneutils
} // namespace quorvis
