// Moves a far-off subgraph next to the origin and hands back the offset for a transform above it.
#pragma once

#include <osg/Matrixd>
#include <osg/NodeVisitor>
#include <osg/Vec3f>
#include <osg/ref_ptr>

#include <set>

namespace osg
{
class Drawable;
class Group;
} // namespace osg

namespace quorvis
{
namespace sceneutils
{

// Bakes the translation by −c (c the subgraph's bound centre) into every vertex, billboard, transform, LOD
// centre and light point of the subgraph, each once even when shared, and reports the translation by +c.
// Node masks are ignored. Children of paged LODs that are not loaded yet are not touched. Nothing is reset
// between calls: use a new visitor for each subgraph.
class BubbleUpTransform : public osg::NodeVisitor
{
public:
    BubbleUpTransform();
    ~BubbleUpTransform() override;
    BubbleUpTransform(const BubbleUpTransform& other);
    BubbleUpTransform& operator=(const BubbleUpTransform& other);

    // Bakes when the farthest geode (or loose drawable) centre lies at least `threshold` from the origin;
    // only then is `result` written (with the translation by +c).
    void createMatrixForGeodes(osg::ref_ptr<osg::Node> node, double threshold, osg::Matrixd& result);
    // The same decision taken on the centre of the whole bound; light points are not moved.
    void createMatrixForGraph(osg::ref_ptr<osg::Node> node, double threshold, osg::Matrixd& result);

    // A new matrix transform over `group` carrying the offset (the identity when nothing was baked by this
    // visitor); the caller puts it where the group was.
    osg::Group* createTransformForGeodes(osg::ref_ptr<osg::Group> group, double threshold);
    osg::Group* createTransformForGraph(osg::ref_ptr<osg::Group> group, double threshold);

    void apply(osg::PagedLOD& lod) override;
    void apply(osg::LOD& lod) override;
    void apply(osg::PositionAttitudeTransform& transform) override;
    void apply(osg::MatrixTransform& transform) override;
    void apply(osg::Billboard& billboard) override;
    void apply(osg::Geode& geode) override;
    void apply(osg::Drawable& drawable) override;

private:
    bool firstVisit(const void* object);
    // Bakes the translation by −c into the subgraph and writes the translation by +c to `result`.
    void bakeAround(osg::Node& node, const osg::Vec3f& c, bool moveLights, osg::Matrixd& result);
    // A new matrix transform over `group` carrying the current offset.
    osg::Group* underOffset(osg::Group* group) const;
    void transformDrawable(osg::Drawable& drawable, const osg::Matrixd& m);

    osg::Matrixd matrix;
    std::set<const void*> visited; // nodes, drawables and vertex arrays already moved
};

} // namespace sceneutils
} // namespace quorvis
