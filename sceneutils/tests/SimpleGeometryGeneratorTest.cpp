/*
 * Builds small generators, feeds them lines, triangles, loops and boxes, and compares the
 * resulting arrays, matrix, state sets and rendered pixels with expected values. Inspect is the
 * usual way to read the data: it makes the generator attach its two drawables, then looks up
 * vertices, colours, normals and indices through the geode. Since that changes the generator, the
 * tests that count attached drawables ask geodeOf() directly. The last test draws real frames, to
 * show that an empty generator can be rendered and then filled.
 */
#include "sceneutils/SimpleGeometryGenerator.h"
#include "sceneutils/testing/FrameRenderer.h"
#include "sceneutils/tests/SceneFixtures.h"

#include <osg/PolygonMode>

#include <gtest/gtest.h>

#include <functional>

using quorvis::sceneutils::SimpleGeometryGenerator;
using quorvis::sceneutils::test::worldBox;
using quorvis::sceneutils::testing::FrameRenderer;

namespace
{

// Filled by position, both in the test table and in Inspect::counts(), so the member order must
// not change alone: {3, 3, 1, 0, 3, 3} means 3 vertices, 3 colours, 1 normal, no line indices, 3
// triangle indices and 3 point indices.
struct Counts
{
    std::size_t vertices, colours, normals, lineIndices, triangleIndices, pointIndices;
    bool operator==(const Counts& o) const
    {
        return vertices == o.vertices && colours == o.colours && normals == o.normals &&
               lineIndices == o.lineIndices && triangleIndices == o.triangleIndices &&
               pointIndices == o.pointIndices;
    }
};

// Lets GoogleTest print both sides of a failed comparison, in the same order as the braces in the
// table.
std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.vertices << "/" << c.colours << "/" << c.normals << "/" << c.lineIndices << "/"
               << c.triangleIndices << "/" << c.pointIndices;
}

// Relies on the geode being child 0; asGeode() returns null for other node types, and the result
// is dereferenced unchecked.
const osg::Geode& geodeOf(const SimpleGeometryGenerator& generator)
{
    return *generator.getChild(0)->asGeode();
}

// Reads the arrays back through the scene graph; points come from the second drawable, attached or not.
struct Inspect
{
    osg::ref_ptr<SimpleGeometryGenerator> generator;
    osg::ref_ptr<osg::Geometry> lines, points;
    // The geometry is attached before the points, because the lookups below go by position in the
    // geode: 0 for lines and triangles, 1 for points. The ref_ptr members keep both drawables
    // alive even if the generator detaches them later.
    explicit Inspect(SimpleGeometryGenerator* g) : generator(g)
    {
        generator->checkGeometry();
        generator->checkPointsGeometry();
        const osg::Geode& geode = geodeOf(*generator);
        lines = const_cast<osg::Geometry*>(geode.getDrawable(0)->asGeometry());
        points = const_cast<osg::Geometry*>(geode.getDrawable(1)->asGeometry());
    }
    // A missing primitive set and an empty one both give 0, so the expected counts need not say
    // which of the two the generator keeps.
    std::size_t indicesOf(GLenum mode) const
    {
        for (unsigned int i = 0; i < lines->getNumPrimitiveSets(); ++i)
            if (lines->getPrimitiveSet(i)->getMode() == mode)
                return lines->getPrimitiveSet(i)->getNumIndices();
        return 0;
    }
    Counts counts() const
    {
        return {lines->getVertexArray()->getNumElements(),
                lines->getColorArray()->getNumElements(),
                lines->getNormalArray()->getNumElements(),
                indicesOf(GL_LINES),
                indicesOf(GL_TRIANGLES),
                points->getPrimitiveSet(0)->getNumIndices()};
    }
    // Throws when there is no GL_LINES set, as a reference has no empty value to return. The cast
    // is unchecked and needs the set to hold unsigned int indices.
    const osg::DrawElementsUInt& lineIndices() const
    {
        for (unsigned int i = 0; i < lines->getNumPrimitiveSets(); ++i)
            if (lines->getPrimitiveSet(i)->getMode() == GL_LINES)
                return *static_cast<const osg::DrawElementsUInt*>(lines->getPrimitiveSet(i));
        throw std::runtime_error("no lines");
    }
    const osg::Vec3Array& vertices() const
    {
        return *static_cast<const osg::Vec3Array*>(lines->getVertexArray());
    }
};

} // namespace

// Drawables are attached later, by an adder or a check method, so a new generator must not be
// asked for drawable 0.
TEST(SimpleGeometryGenerator, NewGeneratorHasOnlyAnEmptyGeode)
{
    osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
    ASSERT_EQ(generator->getNumChildren(), 1u);
    EXPECT_EQ(geodeOf(*generator).getNumDrawables(), 0u);
    EXPECT_TRUE(generator->getMatrix().isIdentity());
}

TEST(SimpleGeometryGenerator, AddersFillSharedArrays)
{
    osg::ref_ptr<osg::Vec3Array> square = new osg::Vec3Array;
    square->push_back({0, 0, 0});
    square->push_back({1, 0, 0});
    square->push_back({1, 1, 0});
    square->push_back({0, 1, 0});
    struct Case
    {
        const char* name;
        std::function<void(SimpleGeometryGenerator&)> add;
        Counts expected;
    };
    const osg::Vec4 red(1, 0, 0, 1);
    // A loop shares its corners: 4 vertices, but 4 edges with 2 indices each give 8, and it adds
    // no point indices. A box does not share them: 12 edges with 2 vertices of their own make 24
    // vertices and 24 line indices, with 12 normals.
    const Case cases[] = {
        {"line",
         [&](SimpleGeometryGenerator& g) {
             g.addLine({0, 0, 0}, {1, 0, 0}, red);
         },
         {2, 2, 1, 2, 0, 2}},
        {"triangle",
         [&](SimpleGeometryGenerator& g) {
             g.addTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, red);
         },
         {3, 3, 1, 0, 3, 3}},
        {"loop", [&](SimpleGeometryGenerator& g) { g.addLoop(square.get(), red); }, {4, 4, 4, 8, 0, 0}},
        {"box",
         [&](SimpleGeometryGenerator& g) { g.addBoundingBox(osg::BoundingBox(0, 0, 0, 1, 2, 3), red); },
         {24, 24, 12, 24, 0, 24}},
    };
    for (const Case& c : cases)
    {
        // A new generator for each case keeps the counts from adding up across the table.
        osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
        c.add(*generator);
        EXPECT_EQ(Inspect(generator.get()).counts(), c.expected) << c.name;
    }
}

TEST(SimpleGeometryGenerator, LoopClosesOnItsFirstVertexAndBoxStartsTowardsY)
{
    osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
    // Takes vertices 0 and 1, so the loop has to start at index 2. Loop indices counted from 0
    // would pass without this line.
    generator->addLine({0, 0, 0}, {1, 0, 0}, osg::Vec4(1, 1, 1, 1));
    osg::ref_ptr<osg::Vec3Array> square = new osg::Vec3Array;
    for (const osg::Vec3& p :
         {osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(1, 1, 0), osg::Vec3(0, 1, 0)})
        square->push_back(p);
    generator->addLoop(square.get(), osg::Vec3(0, 0, 5), osg::Vec4(1, 1, 1, 1));
    generator->addBoundingBox(osg::BoundingBox(1, 2, 3, 4, 5, 6), osg::Vec4(1, 1, 1, 1));
    Inspect inspect(generator.get());
    // Skips the 2 indices of the line and takes the 8 of the loop; the box indices follow after
    // them.
    const std::vector<unsigned int> loop(inspect.lineIndices().begin() + 2,
                                         inspect.lineIndices().begin() + 10);
    EXPECT_EQ(loop, (std::vector<unsigned int>{2, 3, 3, 4, 4, 5, 5, 2}));
    // The loop's first point (0, 0, 0) plus the offset (0, 0, 5).
    EXPECT_EQ(inspect.vertices()[2], osg::Vec3(0, 0, 5));
    // The loop fills vertices 2 to 5, so the box begins at 6. Its first edge runs from the minimum
    // corner (1, 2, 3) along y, from 2 to 5, with x and z unchanged.
    EXPECT_EQ(inspect.vertices()[6], osg::Vec3(1, 2, 3));
    EXPECT_EQ(inspect.vertices()[7], osg::Vec3(1, 5, 3));
}

// From the high bits down, the index holds two bits each for red, green and blue, and each step
// adds 0.33. So 16 is 01 00 00, red 0.33, and 6 is 00 01 10, green 0.33 and blue 0.66. Bits above
// the sixth are ignored, which makes 64 equal to 0.
TEST(SimpleGeometryGenerator, PaletteUsesTwoBitsPerChannel)
{
    EXPECT_EQ(SimpleGeometryGenerator::createColor(0), osg::Vec4(0, 0, 0, 1));
    EXPECT_EQ(SimpleGeometryGenerator::createColor(63), osg::Vec4(0.99f, 0.99f, 0.99f, 1));
    EXPECT_EQ(SimpleGeometryGenerator::createColor(64), SimpleGeometryGenerator::createColor(0));
    EXPECT_EQ(SimpleGeometryGenerator::createColor(16), osg::Vec4(0.33f, 0, 0, 1));
    EXPECT_EQ(SimpleGeometryGenerator::createColor(6), osg::Vec4(0, 0.33f, 0.66f, 1));
}

TEST(SimpleGeometryGenerator, BubbleUpKeepsTheDrawnPlaceWithPointsAttachedAndWhenRepeated)
{
    osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
    generator->addLine({4990, 0, 0}, {5010, 0, 0}, osg::Vec4(1, 1, 1, 1));
    generator->addTriangle({5000, 5, 0}, {5001, 5, 0}, {5000, 6, 0}, osg::Vec4(1, 1, 1, 1));
    generator->checkPointsGeometry(); // both drawables share the vertex array
    // Taken before the move as the reference: vertices and matrix may both change, but their
    // combined result may not.
    const osg::BoundingBox before = worldBox(*generator);

    generator->bubbleUpTransform();
    EXPECT_FALSE(generator->getMatrix().isIdentity());
    const osg::Vec3 offset = generator->getMatrix().getTrans();
    EXPECT_NEAR(offset.x(), 5000.0f, 1.0f);
    // The first vertex goes from x 4990 to about -10. If the shared array were shifted once for
    // each drawable, it would end near -5010 and fail here.
    EXPECT_LT(Inspect(generator.get()).vertices()[0].length(), 20.0f);
    osg::BoundingBox after = worldBox(*generator);
    // Floats near 5000 lie about 0.0005 apart, so the tolerance leaves room for rounding only.
    EXPECT_NEAR((after._min - before._min).length(), 0.0f, 1e-3f);
    EXPECT_NEAR((after._max - before._max).length(), 0.0f, 1e-3f);

    // The vertices are now near the origin while the matrix holds the offset. A second call that
    // replaced the matrix with the new small centre would move the drawing by about 5000.
    generator->bubbleUpTransform();
    after = worldBox(*generator);
    EXPECT_NEAR((after._min - before._min).length(), 0.0f, 1e-3f);

    // The matrix has to be reset along with the data, or the line added next at x 10 would be
    // drawn near 5010.
    generator->clear();
    EXPECT_TRUE(generator->getMatrix().isIdentity());
    generator->addLine({10, 0, 0}, {20, 0, 0}, osg::Vec4(1, 1, 1, 1));
    EXPECT_EQ(Inspect(generator.get()).vertices()[0], osg::Vec3(10, 0, 0));
}

// Together with the test above, this places the distance at which geometry gets moved somewhere
// between 999 and about 5000.
TEST(SimpleGeometryGenerator, NearGeometryIsLeftAlone)
{
    osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
    generator->addLine({998, 0, 0}, {1000, 0, 0}, osg::Vec4(1, 1, 1, 1)); // centre 999 from the origin
    generator->bubbleUpTransform();
    EXPECT_TRUE(generator->getMatrix().isIdentity());
    EXPECT_EQ(Inspect(generator.get()).vertices()[0], osg::Vec3(998, 0, 0));
}

TEST(SimpleGeometryGenerator, ClearDetachesDrawablesAndKeepsStorage)
{
    osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
    for (int i = 0; i < 100; ++i)
        generator->addLine({0, 0, 0}, {1, float(i), 0}, osg::Vec4(1, 1, 1, 1));
    // Attaches the second drawable too, so that clear() has both to detach.
    generator->checkPointsGeometry();
    // A plain pointer, used again after clear() has detached the drawable: the test depends on the
    // generator itself holding on to the array.
    const osg::Vec3Array* vertices = static_cast<const osg::Vec3Array*>(
        geodeOf(*generator).getDrawable(0)->asGeometry()->getVertexArray());
    const std::size_t capacity = vertices->capacity();
    // The refill below adds the same 200 vertices, so neither the capacity nor the address of the
    // first element may change.
    const osg::Vec3* storage = vertices->empty() ? nullptr : &vertices->front();

    generator->clear();
    EXPECT_EQ(geodeOf(*generator).getNumDrawables(), 0u);
    for (int i = 0; i < 100; ++i)
        generator->addLine({0, 0, 0}, {1, float(i), 0}, osg::Vec4(1, 1, 1, 1));
    EXPECT_EQ(vertices->capacity(), capacity);
    EXPECT_EQ(&vertices->front(), storage);
    EXPECT_EQ(geodeOf(*generator).getNumDrawables(), 1u); // points wait for checkPointsGeometry
}

TEST(SimpleGeometryGenerator, WireframeReusesOnePolygonMode)
{
    osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
    generator->setWireframeEnabled(true);
    const osg::StateAttribute* first =
        generator->getStateSet()->getAttribute(osg::StateAttribute::POLYGONMODE);
    generator->setWireframeEnabled(true);
    EXPECT_TRUE(generator->getWireframeEnabled());
    generator->setWireframeEnabled(false);
    const auto* mode = dynamic_cast<const osg::PolygonMode*>(
        generator->getStateSet()->getAttribute(osg::StateAttribute::POLYGONMODE));
    // The same object must still be there, switched to FILL: turning wireframe off changes the
    // attribute instead of removing or replacing it.
    ASSERT_EQ(mode, first);
    EXPECT_EQ(mode->getMode(osg::PolygonMode::FRONT), osg::PolygonMode::FILL);
    EXPECT_EQ(generator->getStateSet()->getAttributeList().size(), 1u);
}

TEST(SimpleGeometryGenerator, LineThicknessReplacesTheDefaultWidth)
{
    osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
    // Attaches drawable 0, whose state set is read below; the width is kept there and not on the
    // generator's own state set.
    generator->addLine({0, 0, 0}, {1, 0, 0}, osg::Vec4(1, 1, 1, 1));
    generator->setLineThinkness(3.5f);
    const osg::StateSet* lineState = geodeOf(*generator).getDrawable(0)->getStateSet();
    const auto* width =
        dynamic_cast<const osg::LineWidth*>(lineState->getAttribute(osg::StateAttribute::LINEWIDTH));
    ASSERT_NE(width, nullptr);
    EXPECT_FLOAT_EQ(width->getWidth(), 3.5f);
}

TEST(SimpleGeometryGenerator, AttachedButEmptyGeneratorsDrawNothingAndStayUsable)
{
    const osg::ref_ptr<const osg::Vec3Array> noPoints = new osg::Vec3Array;
    const std::pair<const char*, std::function<void(SimpleGeometryGenerator&)>> cases[] = {
        {"checkGeometry", [](SimpleGeometryGenerator& g) { g.checkGeometry(); }},
        {"checkLines", [](SimpleGeometryGenerator& g) { g.checkLines(); }},
        {"checkTriangles", [](SimpleGeometryGenerator& g) { g.checkTriangles(); }},
        {"checkPointsGeometry", [](SimpleGeometryGenerator& g) { g.checkPointsGeometry(); }},
        {"addLoop of no points",
         [&](SimpleGeometryGenerator& g) { g.addLoop(noPoints.get(), osg::Vec4(1, 1, 1, 1)); }},
    };
    FrameRenderer& renderer = FrameRenderer::shared();
    // Covers the same range from -1 to 1 as the triangle below, so a drawn triangle fills a large
    // part of the frame.
    renderer.setProjection(osg::Matrixd::ortho(-1, 1, -1, 1, -10, 10));
    // Counts pixels whose channel 0 is above 128. The geometry is white, so a result of 0 means
    // that nothing was drawn, provided the background is dark.
    auto litPixels = [&](SimpleGeometryGenerator& generator)
    {
        osg::ref_ptr<osg::Image> frame = renderer.draw(&generator);
        int lit = 0;
        for (int y = 0; y < frame->t(); ++y)
            for (int x = 0; x < frame->s(); ++x)
                lit += FrameRenderer::channel(*frame, x, y, 0) > 128;
        return lit;
    };
    for (const bool cleared : {false, true})
        for (const auto& [name, attach] : cases)
        {
            SCOPED_TRACE(std::string(name) + (cleared ? " after clear" : " on a new generator"));
            osg::ref_ptr<SimpleGeometryGenerator> generator = new SimpleGeometryGenerator;
            // Without lighting the vertex colours reach the frame unchanged, so the brightness
            // threshold does not depend on lights or normals.
            generator->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
            if (cleared)
            {
                // Fills the view before clearing, so indices or vertices left behind by clear()
                // would show up as lit pixels.
                generator->addTriangle({-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, osg::Vec4(1, 1, 1, 1));
                generator->addLine({-1, 0, 0}, {1, 0, 0}, osg::Vec4(1, 1, 1, 1));
                generator->clear();
            }
            attach(*generator);
            EXPECT_EQ(litPixels(*generator), 0);

            // The drawables have already been rendered once while empty, so this also checks that
            // data added after a draw reaches the next frame.
            generator->addTriangle({-1, -1, 0}, {1, -1, 0}, {0, 1, 0}, osg::Vec4(1, 1, 1, 1));
            EXPECT_GT(litPixels(*generator), 1000);
        }
}
