// The physics debug view on the real world: lines, contact points and labels rebuilt each update
// traversal, yellow lines shortened, an empty frame left empty, the node kept at the world's origin.
#include "plugin/dynamics_scene/DynamicsDebugNode.h"
#include "plugin/dynamics_scene/OsgDynamicsDebugDrawer.h"
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{
namespace
{

constexpr int wireframeBit = 1;    // the physics engine's wireframe drawing
constexpr int contactPointBit = 8; // and its contact points

// Returns a copy, so the result stays as it was when a later frame rewrites the array. The cast is
// unchecked and relies on the drawer giving its geometries Vec3Array vertices.
std::vector<osg::Vec3f> vertices(osg::Geometry* geometry)
{
    const auto* array = static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
    return std::vector<osg::Vec3f>(array->begin(), array->end());
}

class DebugDrawing : public PhysicsScene
{
protected:
    OsgDynamicsDebugDrawer* drawer() { return plugin->getDebugNode()->getDrawer(); }
};

TEST_F(DebugDrawing, YellowLinesAreDrawnAtSixtyPercentOthersWhole)
{
    // Drawn outside an update traversal: the arrays can be read back before a callback empties
    // them. The drawer has to be enabled, as drawLine otherwise stores nothing.
    drawer()->drawLine(gmtl::Vec3f(0, 0, 0), gmtl::Vec3f(10, 0, 0), gmtl::Vec3f(1, 1, 0));
    drawer()->drawLine(gmtl::Vec3f(0, 0, 0), gmtl::Vec3f(10, 0, 0), gmtl::Vec3f(1, 0.5f, 0));
    // Each line is stored end first. The yellow one ends at 10 * 0.6 = 6; the second has green at
    // 0.5, fails the yellow test and keeps its 10.
    EXPECT_EQ(vertices(drawer()->getLineGeometry()),
              (std::vector<osg::Vec3f>{{6, 0, 0}, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}}));
    const auto* colors = static_cast<const osg::Vec4Array*>(drawer()->getLineGeometry()->getColorArray());
    ASSERT_EQ(colors->size(), 4u);
    // Two lines of two vertices make four colours: index 0 belongs to the yellow line, index 3 to
    // the other.
    EXPECT_EQ((*colors)[0], osg::Vec4f(1, 1, 0, 1));
    EXPECT_EQ((*colors)[3], osg::Vec4f(1, 0.5f, 0, 1));
}

TEST_F(DebugDrawing, AContactPointIsAPointAndHalfAMetreOfItsNormal)
{
    drawer()->drawContactPoint(gmtl::Vec3f(1, 2, 3), gmtl::Vec3f(0, 0, 1), -0.01f, 0, gmtl::Vec3f(0, 0, 1));
    EXPECT_EQ(vertices(drawer()->getPointGeometry()), (std::vector<osg::Vec3f>{{1, 2, 3}}));
    // The tip comes first, at z = 3 + 0.5 * 1 = 3.5. The colour is blue, so the line is not
    // shortened on its way through drawLine.
    EXPECT_EQ(vertices(drawer()->getLineGeometry()), (std::vector<osg::Vec3f>{{1, 2, 3.5f}, {1, 2, 3}}));
}

TEST_F(DebugDrawing, AFrameWithNothingDrawnLeavesNoPrimitivesAndNoLabels)
{
    // A line and a label are put in by hand, so that the frame has something to clear; with an
    // empty start the test would prove nothing.
    drawer()->drawLine(gmtl::Vec3f(0, 0, 0), gmtl::Vec3f(1, 0, 0), gmtl::Vec3f(1, 0, 0));
    drawer()->draw3dText(gmtl::Vec3f(0, 0, 0), "label");
    EXPECT_EQ(drawer()->getTextGeode()->getNumDrawables(), 1u);
    // With a body in the world, the empty result comes from the debug mode and not from a lack of
    // things to draw.
    addBoxAgent("box", 3.0, 0.5f, 1.0f);
    frames(1); // debug mode 0: the world draws nothing
    EXPECT_EQ(drawer()->getLineGeometry()->getNumPrimitiveSets(), 0u);
    EXPECT_EQ(drawer()->getPointGeometry()->getNumPrimitiveSets(), 0u);
    EXPECT_EQ(drawer()->getTextGeode()->getNumDrawables(), 0u);
    EXPECT_TRUE(vertices(drawer()->getLineGeometry()).empty());
}

TEST_F(DebugDrawing, TheWorldsBodiesAndContactsAreRebuiltEachFrame)
{
    makeTerrain(0.0);
    attachPhysicsUpdate();
    addBoxAgent("box", 0.5, 0.5f, 1.0f);
    // The two bits combine to 1 | 8 = 9. A second argument of 1 switches them on, and the 0
    // further down switches them off.
    plugin->setDebugDrawMode(wireframeBit | contactPointBit, 1);
    frames(3);
    osg::Geometry* lines = drawer()->getLineGeometry();
    ASSERT_EQ(lines->getNumPrimitiveSets(), 1u);
    const auto* drawn = dynamic_cast<const osg::DrawArrays*>(lines->getPrimitiveSet(0));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->getMode(), GLenum(GL_LINES));
    EXPECT_EQ(drawn->getFirst(), 0);
    EXPECT_EQ(size_t(drawn->getCount()), vertices(lines).size());
    // Twelve edges of two vertices each are 24; the terrain's shapes may add more, hence a lower
    // bound.
    EXPECT_GE(vertices(lines).size(), 24u) << "at least the box's twelve edges";
    ASSERT_EQ(drawer()->getPointGeometry()->getNumPrimitiveSets(), 1u);
    EXPECT_FALSE(vertices(drawer()->getPointGeometry()).empty()) << "the box rests on the ground";

    // The box is at rest, so the next frame draws the same number of lines. Without clearing, the
    // count would double.
    const size_t once = vertices(lines).size();
    frames(1);
    EXPECT_EQ(vertices(lines).size(), once) << "replaced, not appended";
    plugin->setDebugDrawMode(wireframeBit | contactPointBit, 0);
    frames(1);
    // With the bits off the world draws nothing, but the callback still clears, so the last
    // frame's set is gone.
    EXPECT_EQ(lines->getNumPrimitiveSets(), 0u);
}

TEST_F(DebugDrawing, TheNodeFollowsTheWorldsOriginAndLeavesTheWorldWithTheScene)
{
    terrain->setStartLocation(gmtl::Vec3d(10.0, 20.0, 30.0));
    frames(1);
    EXPECT_EQ(plugin->getDebugNode()->getMatrix().getTrans(), osg::Vec3d(10.0, 20.0, 30.0));
    terrain->setStartLocation(gmtl::Vec3d(0.0, 0.0, 0.0));

    // This reference keeps the node alive once the plug-in and the scene have let go of it, so the
    // test decides when it dies. Releasing it takes the drawer along, whose destructor unregisters
    // it from the world.
    osg::ref_ptr<DynamicsDebugNode> node = plugin->getDebugNode();
    plugin.reset();
    app->getSceneData()->removeChild(node.get());
    EXPECT_EQ(world->getDebugDrawer(), node->getDrawer()) << "still held here";
    node = nullptr;
    EXPECT_EQ(world->getDebugDrawer(), nullptr);
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
