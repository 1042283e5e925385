// A scene node collecting coloured lines, loops, boxes, triangles and points for debug and overlay drawing.
#pragma once

#include <osg/BoundingBox>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineWidth>
#include <osg/MatrixTransform>
#include <osg/PrimitiveSet>

namespace quorvis
{
namespace sceneutils
{

// All primitives share one vertex and one colour array. Lines, loops, boxes and triangles are drawn by one
// drawable; the point indices by a second one, drawn only once checkPointsGeometry has attached it. The
// usual cycle is clear, adders in world coordinates, then bubbleUpTransform. Coordinates are in the node's
// frame; the transform's matrix is the identity unless a bubble-up moved the geometry.
class SimpleGeometryGenerator : public osg::MatrixTransform
{
public:
    SimpleGeometryGenerator();

    void addLine(const osg::Vec3& from, const osg::Vec3& to, const osg::Vec4& colour);
    void addTriangle(const osg::Vec3& a, const osg::Vec3& b, const osg::Vec3& c, const osg::Vec4& colour);
    // A closed polyline through every point plus `offset`; adds no point indices.
    void addLoop(const osg::Vec3Array* polygon, const osg::Vec3& offset, const osg::Vec4& colour);
    void addLoop(const osg::Vec3Array* polygon, const osg::Vec4& colour);
    // Twelve separate edges (24 vertices).
    void addBoundingBox(const osg::BoundingBox& box, const osg::Vec4& colour);

    // Moves geometry lying 1000 units or more from the origin next to it and folds the offset into the
    // matrix; the drawn result stays where it was, also over repeated calls.
    void bubbleUpTransform();

    // Empties the generator, keeping the arrays' storage; the matrix returns to the identity.
    void clear();

    // A colour of a 64-entry palette (index AND 63): two bits per channel, each 0, 0.33, 0.66 or 0.99.
    static osg::Vec4 createColor(unsigned int index);

    bool getWireframeEnabled() const;
    void setWireframeEnabled(bool enabled);
    void setLineThinkness(float width);

    void checkGeometry();
    void checkLines();
    void checkTriangles();
    void checkPointsGeometry();

protected:
    ~SimpleGeometryGenerator() override;

private:
    void appendVertex(const osg::Vec3& vertex, const osg::Vec4& colour);
    void appendNormal();
    void changed();

    osg::ref_ptr<osg::Geode> geode;
    osg::ref_ptr<osg::Geometry> geometry;
    osg::ref_ptr<osg::Geometry> pointsGeometry;
    osg::ref_ptr<osg::Vec3Array> vertices;
    osg::ref_ptr<osg::Vec4Array> colours;
    osg::ref_ptr<osg::Vec3Array> normals;
    osg::ref_ptr<osg::DrawElementsUInt> triangles;
    osg::ref_ptr<osg::DrawElementsUInt> lines;
    osg::ref_ptr<osg::DrawElementsUInt> points;
    bool wireframeEnabled = false;
    osg::ref_ptr<osg::LineWidth> lineWidth;
};

} // namespace sceneutils
} // namespace quorvis
