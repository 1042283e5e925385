// Debug markup for level-of-detail problems: wire boxes beside LODs, and descriptions of node paths.
#pragma once

#include <osg/NodeVisitor>
#include <osg/ref_ptr>

#include <vector>

namespace osg
{
class Group;
class LOD;
} // namespace osg

namespace quorvis
{
namespace sceneutils
{

class SimpleGeometryGenerator;

// As a visitor, puts beside every LOD (red radius box, green range boxes, blue lines) and paged LOD (yellow,
// cyan, magenta) a generator of boxes, both under a new group that takes the LOD's place. markupPath
// describes the way from the roots to a node on standard error and rebuilds it as a chain of transform
// copies with boxes and labels, writing "lodmarkup.osg", "pagedlod.osg" and "geode.osg" to the working
// directory; the inspected model itself is left as it was.
class LODMarkup : public osg::NodeVisitor
{
public:
    LODMarkup();
    LODMarkup(const LODMarkup& other);
    ~LODMarkup() override;

    static void process(osg::ref_ptr<osg::Node> node);

    void apply(osg::PagedLOD& lod) override;
    void apply(osg::LOD& lod) override;

    void markup(osg::LOD& lod, const osg::Vec4& radiusColour, const osg::Vec4& rangeColour,
                const osg::Vec4& lineColour);
    // The markup of `lod` as seen through its child `child` (nothing when it is not one of its children).
    void addToGeometry(osg::LOD* lod, osg::Node* child, SimpleGeometryGenerator* generator);

    // One path, root first.
    osg::ref_ptr<osg::Group> markupPath(std::vector<osg::Node*>& path);
    // Every parental path of `node`.
    osg::ref_ptr<osg::Group> markupPath(osg::Node* node);
};

} // namespace sceneutils
} // namespace quorvis
