/*
 * Each test builds a graph far from the origin, lets BubbleUpTransform move it next to the origin,
 * and checks that the returned matrix makes up for the shift. The moves happen in place, so boxes
 * and centres needed for comparison are taken before the call. The centre of the group's bound is
 * the offset: it is subtracted from the contents and becomes the translation of the matrix. An
 * unchanged world box shows that both halves agree.
 */
#include "sceneutils/BubbleUpTransform.h"
#include "logging/testing/LogCapture.h"
#include "sceneutils/tests/SceneFixtures.h"

#include <osg/Billboard>
#include <osg/LOD>
#include <osg/MatrixTransform>
#include <osg/PositionAttitudeTransform>
#include <osgSim/LightPointNode>

#include <gtest/gtest.h>

using quorvis::sceneutils::BubbleUpTransform;
using namespace quorvis::sceneutils::test;

namespace
{

// Floats between 4096 and 8192 are about 0.0005 apart, so coordinates around 5000 cannot be
// compared much more finely than this.
constexpr float tolerance = 1e-3f;

void expectNear(const osg::Vec3& actual, const osg::Vec3& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.z(), expected.z(), tolerance);
}

// Quad centred at (x, 0, 0.5).
osg::ref_ptr<osg::Group> groupAround(float x)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    group->addChild(makeQuadGeode(osg::Vec3(x - 0.5f, -0.5f, 0.5f)));
    return group;
}

} // namespace

TEST(BubbleUpTransform, ThresholdDecidesAndDrawnResultStays)
{
    struct Case
    {
        float x;
        bool baked;
    };
    // The first two cases lie on either side of the threshold. The third shows that the distance
    // from the origin decides and not the signed coordinate, as -5000 is moved too.
    for (const Case c : {Case{999.0f, false}, Case{1000.0f, true}, Case{-5000.0f, true}})
    {
        osg::ref_ptr<osg::Group> group = groupAround(c.x);
        const osg::BoundingBox before = worldBox(*group);
        const osg::Vec3 centre = group->getBound().center();
        osg::ref_ptr<osg::Node> top = BubbleUpTransform().createTransformForGeodes(group, 1000.0);
        auto* transform = dynamic_cast<osg::MatrixTransform*>(top.get());
        ASSERT_NE(transform, nullptr);
        // The transform wraps the very group that was passed in, also when nothing had to be
        // moved.
        EXPECT_EQ(transform->getChild(0), group.get());
        expectSameBox(worldBox(*top), before);
        const osg::Vec3 vertex = verticesOf(*group->getChild(0)->asGeode())[0];
        if (c.baked)
        {
            expectNear(transform->getMatrix().getTrans(), centre);
            // For x = -5000 the first corner goes from (-5000.5, -0.5, 0.5) to (-0.5, -0.5, 0), as
            // the centre (-5000, 0, 0.5) is subtracted.
            expectNear(vertex, osg::Vec3(c.x - 0.5f, -0.5f, 0.5f) - centre);
        }
        else
        {
            EXPECT_TRUE(transform->getMatrix().isIdentity()) << c.x;
            expectNear(vertex, osg::Vec3(c.x - 0.5f, -0.5f, 0.5f));
        }
    }
}

// The same four vertices are reached along four paths: twice through the shared geode, once
// through a second geode with the same drawable, and once through another geometry with the same
// array. Each must be shifted by the centre c once only. Shifted twice, a vertex v would be drawn
// at v - 2c + c = v - c, near the origin instead of near 5000, and the world box would differ.
TEST(BubbleUpTransform, SharedNodesDrawablesAndArraysMoveOnce)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osg::Geode> shared = makeQuadGeode(osg::Vec3(5000, 0, 0));
    osg::ref_ptr<osg::Group> a = new osg::Group, b = new osg::Group;
    a->addChild(shared);
    b->addChild(shared);
    group->addChild(a);
    group->addChild(b);
    // A second geode drawing the same geometry, and a third whose drawable shares the vertex array.
    osg::ref_ptr<osg::Geode> sameDrawable = new osg::Geode;
    sameDrawable->addDrawable(shared->getDrawable(0));
    group->addChild(sameDrawable);
    osg::ref_ptr<osg::Geometry> sharedArray = new osg::Geometry;
    // Only the array is common here, so remembering the geodes and drawables already moved is not
    // enough to keep it from moving again.
    sharedArray->setVertexArray(shared->getDrawable(0)->asGeometry()->getVertexArray());
    sharedArray->addPrimitiveSet(new osg::DrawArrays(osg::PrimitiveSet::POINTS, 0, 4));
    osg::ref_ptr<osg::Geode> arrayGeode = new osg::Geode;
    arrayGeode->addDrawable(sharedArray);
    group->addChild(arrayGeode);

    const osg::BoundingBox before = worldBox(*group);
    osg::ref_ptr<osg::Node> top = BubbleUpTransform().createTransformForGeodes(group, 1000.0);
    expectSameBox(worldBox(*top), before);
}

// A transform takes the shift in its own matrix or position, and what lies below it keeps its
// local coordinates. The LOD has no matrix, so its children and its centre must both move. The
// loose drawable is covered by the world box alone.
TEST(BubbleUpTransform, TransformsLodsAndLooseDrawablesAreMovedInTheirFrames)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osg::MatrixTransform> matrix = new osg::MatrixTransform(osg::Matrix::translate(4000, 0, 0));
    matrix->addChild(makeQuadGeode(osg::Vec3()));
    osg::ref_ptr<osg::PositionAttitudeTransform> pat = new osg::PositionAttitudeTransform;
    pat->setPosition(osg::Vec3d(4000, 10, 0));
    pat->addChild(makeQuadGeode(osg::Vec3()));
    osg::ref_ptr<osg::LOD> lod = new osg::LOD;
    lod->addChild(makeQuadGeode(osg::Vec3(4000, 20, 0)), 0, 500);
    lod->addChild(makeQuadGeode(osg::Vec3(4000, 20, 0)), 500, 900);
    group->addChild(matrix);
    group->addChild(pat);
    group->addChild(lod);
    group->addChild(makeQuad(osg::Vec3(4000, 30, 0))); // a drawable straight under the group

    const osg::BoundingBox before = worldBox(*group);
    const osg::Vec3 lodCentre = lod->getCenter();
    const osg::Vec3 c = group->getBound().center();
    osg::ref_ptr<osg::Node> top = BubbleUpTransform().createTransformForGeodes(group, 1000.0);

    expectSameBox(worldBox(*top), before);
    expectNear(matrix->getMatrix().getTrans(), osg::Vec3(4000, 0, 0) - c);
    // The quad still starts at its local origin; if it had moved along with the matrix above it,
    // it would be drawn off by c.
    expectNear(verticesOf(*matrix->getChild(0)->asGeode())[0], osg::Vec3());
    expectNear(pat->getPosition(), osg::Vec3(4000, 10, 0) - c);
    // The centre is now a stored value, which has to follow the geometry because the distance to
    // the eye is measured from it. The ranges are distances, and a translation leaves them as they
    // are.
    EXPECT_EQ(lod->getCenterMode(), osg::LOD::USER_DEFINED_CENTER);
    expectNear(lod->getCenter(), lodCentre - c);
    EXPECT_FLOAT_EQ(lod->getMaxRange(0), 500.0f);
    EXPECT_FLOAT_EQ(lod->getMinRange(1), 500.0f);
}

TEST(BubbleUpTransform, LightPointsMoveOnceAndAreLogged)
{
    quorvis::logging::testing::LogCapture log({"sceneutils"}, quorvis::logging::LEVEL_INFO);
    osg::ref_ptr<osg::Group> group = groupAround(3000.0f);
    osg::ref_ptr<osgSim::LightPointNode> loose = new osgSim::LightPointNode;
    for (int i = 0; i < 3; ++i)
        loose->addLightPoint(osgSim::LightPoint(osg::Vec3(3000 + i, 1, 0), osg::Vec4(1, 1, 1, 1)));
    group->addChild(loose);
    // Under a transform the lights move with the transform, not on their own as well.
    osg::ref_ptr<osg::MatrixTransform> transform = new osg::MatrixTransform;
    osg::ref_ptr<osgSim::LightPointNode> carried = new osgSim::LightPointNode;
    carried->addLightPoint(osgSim::LightPoint(osg::Vec3(3000, 2, 0), osg::Vec4(1, 1, 1, 1)));
    transform->addChild(carried);
    group->addChild(transform);
    // Hidden nodes move with everything else.
    osg::ref_ptr<osg::Group> hidden = new osg::Group;
    hidden->setNodeMask(0);
    osg::ref_ptr<osgSim::LightPointNode> hiddenLights = new osgSim::LightPointNode;
    hiddenLights->addLightPoint(osgSim::LightPoint(osg::Vec3(3000, 3, 0), osg::Vec4(1, 1, 1, 1)));
    hidden->addChild(hiddenLights);
    group->addChild(hidden);

    const osg::Vec3 c = group->getBound().center();
    osg::Matrixd result;
    BubbleUpTransform().createMatrixForGeodes(group, 1000.0, result);

    expectNear(loose->getLightPoint(2)._position, osg::Vec3(3002, 1, 0) - c);
    expectNear(hiddenLights->getLightPoint(0)._position, osg::Vec3(3000, 3, 0) - c);
    // Position and matrix are checked together, as it is their product that is drawn. If both had
    // taken the shift, the light would be off by a further c.
    expectNear(carried->getLightPoint(0)._position * transform->getMatrix(), osg::Vec3(3000, 2, 0) - c);
    const auto messages = log.messages("sceneutils", quorvis::logging::LEVEL_INFO);
    // Three loose lights and the hidden one; the carried light has no message because only its
    // transform moved.
    ASSERT_EQ(messages.size(), 4u);
    // Composed from c instead of written out, since the centre depends on the bounds of everything
    // in the group. The message gives x and y only.
    std::ostringstream expected;
    expected << "Transforming light from " << 3000.0f << " " << 1.0f << " to " << 3000.0f - c.x() << " "
             << 1.0f - c.y();
    EXPECT_EQ(messages[0], expected.str());
}

TEST(BubbleUpTransform, GraphCentreAndFarthestGeodeDecideDifferently)
{
    // Two quads centred at x = -5000 and x = 5000, so the centre of the whole lies close to the
    // origin although both geodes are far from it.
    auto symmetric = []
    {
        osg::ref_ptr<osg::Group> group = groupAround(-5000.0f);
        group->addChild(makeQuadGeode(osg::Vec3(4999.5f, -0.5f, 0.5f)));
        return group;
    };
    osg::ref_ptr<osg::Group> forGraph = symmetric(), forGeodes = symmetric();
    // A scale by 2 is a result neither call would produce, so a matrix left alone can be told from
    // one set to the identity. In the second call it must be replaced, not multiplied.
    const osg::Matrixd untouched = osg::Matrixd::scale(2, 2, 2);
    osg::Matrixd graphResult = untouched, geodeResult = untouched;
    const osg::Vec3 c = forGeodes->getBound().center();
    BubbleUpTransform().createMatrixForGraph(forGraph, 1000.0, graphResult);
    BubbleUpTransform().createMatrixForGeodes(forGeodes, 1000.0, geodeResult);
    // The graph variant goes by the common centre, which is below the threshold, and does nothing.
    // The geode variant moves the contents even though c itself is small.
    EXPECT_EQ(graphResult, untouched);
    EXPECT_EQ(geodeResult, osg::Matrixd::translate(c));
}

// A billboard turns each drawable about that drawable's position. The shift therefore belongs in
// the position; put into the vertices, it would swing round with the view. The axis is a direction
// and has no place to shift.
TEST(BubbleUpTransform, BillboardsMoveTheirPositionsNotTheirDrawables)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osg::Billboard> billboard = new osg::Billboard;
    billboard->setAxis(osg::Vec3(0, 0, 1));
    billboard->addDrawable(makeQuad(osg::Vec3(-0.5f, -0.5f, 0)), osg::Vec3(6000, 0, 0));
    group->addChild(billboard);
    const osg::Vec3 c = group->getBound().center();

    osg::ref_ptr<osg::Node> top = BubbleUpTransform().createTransformForGraph(group, 1000.0);

    expectNear(billboard->getPosition(0), osg::Vec3(6000, 0, 0) - c);
    expectNear(verticesOf(*billboard)[0], osg::Vec3(-0.5f, -0.5f, 0));
    expectNear(billboard->getAxis(), osg::Vec3(0, 0, 1));
    expectNear(static_cast<osg::MatrixTransform*>(top.get())->getMatrix().getTrans(), c);
}
