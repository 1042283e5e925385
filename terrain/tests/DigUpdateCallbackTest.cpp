// The dig update callback on an embedded viewer: the dig tool follows mouse events the way the Qt shell
// delivers them (y downwards), pours, keeps the drawn pages' mask, and the modifier drawing.
#include "platform/dt/tests/BoxTool.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/PickHandler.h"
#include "terrain/tests/DigFixture.h"

#include <cmath>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

class DigUpdateCallbackTest : public DigTest
{
protected:
    void SetUp() override
    {
        DigTest::SetUp();
        dt::TerrainModifier tool = dt::test::makeBox(gmtl::Vec3d(0, 0, 0), 0.5, 0.5, 0.25);
        tool.setCompactionPercentage(1.0f);
        callback->setDigTerrainModifier(tool);
        handler = new PickHandler(callback.get());
        viewer->addEventHandler(handler.get());
    }
    void TearDown() override
    {
        viewer->removeEventHandler(handler.get());
        DigTest::TearDown();
    }

    /// Terrain volume (cubic metres above z = 0) of the posts within `radius` metres of a point.
    double volumeAround(const osg::Vec3d& p, double radius)
    {
        const std::array<float, 2>& spacing = manager->getPostSpacing();
        auto post = [](double v, float s) { return int64_t(std::floor(v / s)); };
        return manager->getVolume(post(p.x() - radius, spacing[0]), post(p.y() - radius, spacing[1]),
                                  post(p.x() + radius, spacing[0]) + 1, post(p.y() + radius, spacing[1]) + 1);
    }

    osgGA::EventQueue* events() { return window->getEventQueue(); }

    osg::ref_ptr<PickHandler> handler;
};

// Off the middle row, so that a y taken the wrong way up would dig at the mirrored point instead.
constexpr float X = 300.0f, Y = 70.0f, X2 = 220.0f, X3 = 120.0f;

TEST_F(DigUpdateCallbackTest, PushDownDigsUnderTheCursorOnlyWhileTheButtonIsHeld)
{
    handler->enableAction(DigUpdateCallback::PUSH_DOWN);
    callback->setDrawTerrainModifier(true);
    const osg::Vec3d first = groundUnder(X, Y), mirrored = groundUnder(X, HEIGHT - Y);
    ASSERT_GT(first.y(), 5.0) << "the upper part of the window looks north";

    events()->mouseButtonPress(X, Y, 1);
    frame();
    EXPECT_EQ(callback->getAction(), DigUpdateCallback::PUSH_DOWN);
    EXPECT_NEAR(heightAt(first), -0.25, 0.02) << "the posts drop to the tool's underside";
    EXPECT_NEAR(heightAt(mirrored), 0.0, 1e-6);
    EXPECT_EQ(callback->getModifierGeometry()->getNodeMask(), 0x10000u);

    // Dragging with the button held digs along.
    const osg::Vec3d second = groundUnder(X2, Y);
    events()->mouseMotion(X2, Y);
    frame();
    EXPECT_NEAR(heightAt(second), -0.25, 0.02);

    // Released: the modifier is still shown where the cursor goes, but nothing digs.
    events()->mouseButtonRelease(X2, Y, 1);
    frame();
    EXPECT_EQ(callback->getAction(), DigUpdateCallback::SHOW_MODIFIER);
    const osg::Vec3d third = groundUnder(X3, Y);
    events()->mouseMotion(X3, Y);
    frame();
    EXPECT_NEAR(heightAt(third), 0.0, 1e-6);
    EXPECT_EQ(callback->getModifierGeometry()->getNodeMask(), 0x10000u);
    EXPECT_GT(callback->getModifierGeometry()->getNumChildren(), 0u);
    EXPECT_GT(callback->getModifierGeometry()->getBound().radius(), 0.5f);
}

TEST_F(DigUpdateCallbackTest, PourPutsThePourAmountOnceAFrameAlsoOverTwoSurfaces)
{
    // A second surface on the same ground: two hits under the cursor, one pour.
    load(makeFlat(500.0, 0.0));
    handler->enableAction(DigUpdateCallback::POUR);
    const osg::Vec3d target = groundUnder(X, Y);
    events()->mouseMotion(X, Y); // the viewer's event state now knows the window
    frame();
    osgUtil::LineSegmentIntersector::Intersections hits;
    viewer->computeIntersections(X, Y, terrain->getParentalNodePaths().front(), hits);
    ASSERT_GE(hits.size(), 2u);
    const double before = volumeAround(target, 6.0);
    events()->mouseButtonPress(X, Y, 1);
    frame();
    const double once = volumeAround(target, 6.0) - before;
    EXPECT_NEAR(once, 0.05, 0.005);
    frame();
    EXPECT_NEAR(volumeAround(target, 6.0) - before, 2.0 * once, 0.005);
    events()->mouseButtonRelease(X, Y, 1);
    frame();
    EXPECT_EQ(callback->getAction(), DigUpdateCallback::NONE);
    frame();
    EXPECT_NEAR(volumeAround(target, 6.0) - before, 2.0 * once, 0.005);
}

TEST_F(DigUpdateCallbackTest, TheDrawnPagesMaskComesBackOnHitAndMiss)
{
    callback->enable(DigUpdateCallback::SHOW_MODIFIER);
    osg::Group* drawn = manager->getHeightMapGroup().get();
    drawn->setNodeMask(0xF0F0u);
    callback->setLocation(gmtl::Vec2f(X, Y));
    update();
    EXPECT_EQ(drawn->getNodeMask(), 0xF0F0u);
    callback->setDrawTerrainModifier(true);
    callback->setLocation(gmtl::Vec2f(-5000.0f, -5000.0f));
    update();
    EXPECT_EQ(drawn->getNodeMask(), 0xF0F0u);
    EXPECT_EQ(callback->getModifierGeometry()->getBound().valid(), false) << "no hit, nothing drawn";
    drawn->setNodeMask(~0u);
}

TEST_F(DigUpdateCallbackTest, WithoutAParentTheTerrainIsLeftAlone)
{
    scene->removeChild(terrain.get());
    callback->enable(DigUpdateCallback::PUSH_DOWN);
    callback->setLocation(gmtl::Vec2f(X, Y));
    update();
    scene->addChild(terrain.get());
    EXPECT_NEAR(heightAt(groundUnder(X, Y)), 0.0, 1e-6);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
