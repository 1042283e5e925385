/*
 * Collects coloured lines and triangles in one vertex array and one colour array, which two
 * geometries share: one draws lines and triangles through index sets, the other draws points. Each
 * add method first makes sure that the geometry is attached and its index set exists, then appends
 * indices and vertices, and finally calls changed() so that the buffers are uploaded again.
 * clear() empties the arrays but keeps the objects, so adding can start over at index 0.
 */
#include "sceneutils/SimpleGeometryGenerator.h"

#include "sceneutils/BubbleUpTransform.h"

#include <osg/Point>
#include <osg/PolygonMode>

namespace quorvis
{
namespace sceneutils
{

namespace
{

const osg::Vec3 upNormal(0.0f, 0.0f, 1.0f);

// Vertex buffer objects let later additions reach the driver through dirty(); a display list would
// have to be compiled again.
void prepareDrawable(osg::Geometry& drawable)
{
    drawable.setUseDisplayList(false);
    drawable.setUseVertexBufferObjects(true);
}

} // namespace

SimpleGeometryGenerator::SimpleGeometryGenerator()
    : geode(new osg::Geode), geometry(new osg::Geometry), pointsGeometry(new osg::Geometry),
      vertices(new osg::Vec3Array), colours(new osg::Vec4Array), normals(new osg::Vec3Array),
      points(new osg::DrawElementsUInt(osg::PrimitiveSet::POINTS)), lineWidth(new osg::LineWidth(1.0f))
{
    geometry->setVertexArray(vertices);
    geometry->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
    // Every normal is (0, 0, 1); one per primitive is kept, bound overall since per-primitive binding is
    // gone, and only while there is one: an overall normal read from an empty array crashes the driver.
    geometry->setNormalArray(normals, osg::Array::BIND_OFF);
    prepareDrawable(*geometry);
    osg::StateSet* lineState = geometry->getOrCreateStateSet();
    // Blending together with the transparent bin lets colours with alpha below 1 draw after the
    // opaque geometry.
    lineState->setMode(GL_BLEND, osg::StateAttribute::ON);
    lineState->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    lineState->setAttribute(new osg::LineWidth(1.0f));

    pointsGeometry->addPrimitiveSet(points);
    // The arrays are shared, not copied, so an index means the same vertex in both geometries.
    pointsGeometry->setVertexArray(vertices);
    pointsGeometry->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
    prepareDrawable(*pointsGeometry);
    osg::ref_ptr<osg::Point> point = new osg::Point(0.1f);
    // OpenGL scales the size by sqrt(1 / (0.05 · d²)) at eye distance d, which gives about 0.447 /
    // d before clamping: roughly 0.22 at distance 2.
    point->setDistanceAttenuation(osg::Vec3(0.0f, 0.0f, 0.05f));
    pointsGeometry->getOrCreateStateSet()->setAttribute(point);

    addChild(geode);
}

SimpleGeometryGenerator::~SimpleGeometryGenerator() = default;

// Vertices and colours must grow together, since colours are bound per vertex in both geometries.
void SimpleGeometryGenerator::appendVertex(const osg::Vec3& vertex, const osg::Vec4& colour)
{
    vertices->push_back(vertex);
    colours->push_back(colour);
}

void SimpleGeometryGenerator::appendNormal()
{
    normals->push_back(upNormal);
}

// Must follow every edit of the arrays or index sets. The line and triangle sets are null until
// the first primitive of their kind is added, hence the checks.
void SimpleGeometryGenerator::changed()
{
    normals->setBinding(normals->empty() ? osg::Array::BIND_OFF : osg::Array::BIND_OVERALL);
    // Buffer objects only pick up arrays that are marked as changed.
    vertices->dirty();
    colours->dirty();
    normals->dirty();
    points->dirty();
    if (lines)
        lines->dirty();
    if (triangles)
        triangles->dirty();
    geometry->dirtyBound();
    pointsGeometry->dirtyBound();
}

void SimpleGeometryGenerator::addLine(const osg::Vec3& from, const osg::Vec3& to, const osg::Vec4& colour)
{
    checkLines();
    // Indices start at the size before anything is appended: with 4 vertices present, the line
    // uses 4 and 5.
    const unsigned int n = static_cast<unsigned int>(vertices->size());
    lines->push_back(n);
    lines->push_back(n + 1);
    points->push_back(n);
    points->push_back(n + 1);
    appendVertex(from, colour);
    appendVertex(to, colour);
    appendNormal();
    changed();
}

void SimpleGeometryGenerator::addTriangle(const osg::Vec3& a, const osg::Vec3& b, const osg::Vec3& c,
                                          const osg::Vec4& colour)
{
    checkTriangles();
    const unsigned int n = static_cast<unsigned int>(vertices->size());
    for (unsigned int i = 0; i < 3; ++i)
    {
        triangles->push_back(n + i);
        points->push_back(n + i);
    }
    appendVertex(a, colour);
    appendVertex(b, colour);
    appendVertex(c, colour);
    appendNormal();
    changed();
}

// Each vertex starts an edge to the next one, and the last edge returns to the first. Three
// vertices added when 10 exist give the pairs (10, 11), (11, 12) and (12, 10). An empty polygon
// adds nothing, and a null one returns before any array changes. Loop vertices are not entered in
// the point indices.
void SimpleGeometryGenerator::addLoop(const osg::Vec3Array* polygon, const osg::Vec3& offset,
                                      const osg::Vec4& colour)
{
    checkLines();
    if (!polygon)
        return;
    const unsigned int first = static_cast<unsigned int>(vertices->size());
    for (std::size_t i = 0; i < polygon->size(); ++i)
    {
        const unsigned int c = static_cast<unsigned int>(vertices->size());
        lines->push_back(c);
        lines->push_back(i + 1 == polygon->size() ? first : c + 1);
        appendVertex((*polygon)[i] + offset, colour);
        appendNormal();
    }
    changed();
}

void SimpleGeometryGenerator::addLoop(const osg::Vec3Array* polygon, const osg::Vec4& colour)
{
    addLoop(polygon, osg::Vec3(), colour);
}

// Draws the 12 edges one by one. Corners are not shared between edges, so a box adds 24 vertices.
void SimpleGeometryGenerator::addBoundingBox(const osg::BoundingBox& box, const osg::Vec4& colour)
{
    const float x0 = box.xMin(), y0 = box.yMin(), z0 = box.zMin();
    const float x1 = box.xMax(), y1 = box.yMax(), z1 = box.zMax();
    addLine({x0, y0, z0}, {x0, y1, z0}, colour);
    addLine({x0, y0, z0}, {x1, y0, z0}, colour);
    addLine({x0, y0, z1}, {x0, y1, z1}, colour);
    addLine({x0, y0, z1}, {x1, y0, z1}, colour);
    addLine({x1, y1, z0}, {x0, y1, z0}, colour);
    addLine({x1, y1, z0}, {x1, y0, z0}, colour);
    addLine({x1, y1, z1}, {x0, y1, z1}, colour);
    addLine({x1, y1, z1}, {x1, y0, z1}, colour);
    addLine({x0, y0, z0}, {x0, y0, z1}, colour);
    addLine({x1, y0, z0}, {x1, y0, z1}, colour);
    addLine({x0, y1, z0}, {x0, y1, z1}, colour);
    addLine({x1, y1, z0}, {x1, y1, z1}, colour);
}

void SimpleGeometryGenerator::bubbleUpTransform()
{
    osg::Matrixd offset;
    osg::ref_ptr<BubbleUpTransform> bubble = new BubbleUpTransform;
    // OSG multiplies row vectors from the left, so in the product below the new offset acts first
    // and the existing matrix second. With translations of 1000 and 5000 along x, a vertex at x =
    // 3 ends up at 6003.
    bubble->createMatrixForGeodes(geode.get(), 1000.0, offset);
    // The vertices may already be relative to an earlier offset: keep it and add the new one.
    if (!offset.isIdentity())
        setMatrix(offset * getMatrix());
}

// The arrays and index sets stay attached to their geometries at length 0. Both drawables leave
// the geode until a check method adds them again, and the matrix is reset so that new vertices are
// not shifted by an old offset.
void SimpleGeometryGenerator::clear()
{
    vertices->resize(0);
    colours->resize(0);
    normals->resize(0);
    for (osg::DrawElementsUInt* indices : {triangles.get(), lines.get(), points.get()})
        if (indices)
            indices->resize(0);
    changed();
    geode->removeDrawable(geometry);
    geode->removeDrawable(pointsGeometry);
    if (!getMatrix().isIdentity())
        setMatrix(osg::Matrixd::identity());
}

// The low six bits hold two bits each for red, green and blue, and each step adds 0.33. Index 27
// is binary 01 10 11 and gives (0.33, 0.66, 0.99); index 64 wraps round to black like 0.
osg::Vec4 SimpleGeometryGenerator::createColor(unsigned int index)
{
    const unsigned int i = index & 63u;
    auto channel = [](unsigned int bits) { return static_cast<float>((bits & 3u) * 0.33); };
    return osg::Vec4(channel(i >> 4), channel(i >> 2), channel(i), 1.0f);
}

bool SimpleGeometryGenerator::getWireframeEnabled() const
{
    return wireframeEnabled;
}

void SimpleGeometryGenerator::setWireframeEnabled(bool enabled)
{
    if (enabled == wireframeEnabled)
        return;
    osg::StateSet* stateSet = getOrCreateStateSet();
    auto* mode = dynamic_cast<osg::PolygonMode*>(stateSet->getAttribute(osg::StateAttribute::POLYGONMODE));
    if (!mode)
    {
        mode = new osg::PolygonMode;
        stateSet->setAttribute(mode);
    }
    // Switching off sets FILL explicitly instead of removing the attribute, so a line mode
    // inherited from above does not show through unless it is an OVERRIDE.
    mode->setMode(osg::PolygonMode::FRONT_AND_BACK,
                  enabled ? osg::PolygonMode::LINE : osg::PolygonMode::FILL);
    wireframeEnabled = enabled;
}

void SimpleGeometryGenerator::setLineThinkness(float width)
{
    lineWidth->setWidth(width);
    // A state set holds one line width, so the first call replaces the one set by the constructor;
    // later calls change the same object.
    geometry->getOrCreateStateSet()->setAttributeAndModes(lineWidth, osg::StateAttribute::ON);
}

// Attaches the geometry on first use and again after clear(). The containment test keeps it from
// being added, and so drawn, twice.
void SimpleGeometryGenerator::checkGeometry()
{
    if (!geode->containsDrawable(geometry.get()))
        geode->addDrawable(geometry);
    geometry->dirtyDisplayList();
    geometry->dirtyBound();
}

void SimpleGeometryGenerator::checkLines()
{
    checkGeometry();
    // The index set is created once and survives clear(), so it is not added to the geometry a
    // second time.
    if (!lines)
    {
        lines = new osg::DrawElementsUInt(osg::PrimitiveSet::LINES);
        geometry->addPrimitiveSet(lines);
    }
}

void SimpleGeometryGenerator::checkTriangles()
{
    checkGeometry();
    if (!triangles)
    {
        triangles = new osg::DrawElementsUInt(osg::PrimitiveSet::TRIANGLES);
        geometry->addPrimitiveSet(triangles);
    }
}

// Does for the point geometry what checkGeometry does for lines and triangles; points are drawn
// only while it is attached.
void SimpleGeometryGenerator::checkPointsGeometry()
{
    if (!geode->containsDrawable(pointsGeometry.get()))
        geode->addDrawable(pointsGeometry);
    pointsGeometry->dirtyBound();
}

} // namespace sceneutils
} // namespace quorvis
