// Digging through the core: its dig update callback on the scene root, mouse events pushed with the Qt
// shell's y into the core's own embedded window, and the terrain's start position for the camera.
#include "agent/AgentNode.h"
#include "platform/application/CameraManipulators.h"
#include "platform/application/tests/CoreFixture.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/PickHandler.h"
#include "terrain/tests/TerrainFixture.h"

#include <cmath>

namespace quorvis
{
namespace application
{
namespace test
{
namespace
{

using terrain::DigUpdateCallback;

// Drives digging from a queued mouse press to a changed terrain height, and checks the camera's
// start position. The fixture hangs a flat ground under the core's scene root; the digging test
// then makes the core's callback, hands it a tool and a pick handler, and queues events that take
// effect when a frame runs. groundUnder predicts on its own where a window position meets the
// ground, and heightAt reads the terrain there, so the expected place does not come from the
// picking under test.
class DiggingTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        terrainManager = terrain::TerrainManager::instance();
        ground = terrain::test::makeFlat(500.0, 0.0);
        terrainManager->getOverlayNode()->addChild(ground.get());
        app->getSceneData()->addChild(terrainManager.get());
    }
    void TearDown() override
    {
        // Undone in reverse order of SetUp, and before the base TearDown, while app still points
        // to the core whose scene root holds the terrain.
        app->getSceneData()->removeChild(terrainManager.get());
        terrainManager->getOverlayNode()->removeChild(ground.get());
        CoreTest::TearDown();
        dt::DynamicTerrainManager::instance()->clear();
    }

    /// Looks straight down from 60 m over the origin, north up in the window.
    void lookDown()
    {
        // With +y as the up vector, the top of the window shows positive y and the middle row
        // looks at y = 0.
        app->getCameraManipulator()->getNormalCamera()->setTransformation(
            osg::Vec3d(0, 0, 60), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        frames(1);
    }
    /// Where the ray through a window position (the Qt shell's y, downwards) meets the ground z = 0.
    osg::Vec3d groundUnder(float x, float yDown) const
    {
        const osg::Camera* camera = app->getViewer()->getCamera();
        // OSG multiplies row vectors from the left, so the matrices stand in the order they apply:
        // view, projection, window.
        const osg::Matrixd toWindow = camera->getViewMatrix() * camera->getProjectionMatrix() *
                                      camera->getViewport()->computeWindowMatrix();
        const osg::Matrixd inverse = osg::Matrixd::inverse(toWindow);
        // OSG's window y grows upwards, so the shell's y is taken from the viewport height.
        const double y = camera->getViewport()->height() - yDown;
        // Window depth 0 lies on the near plane and 1 on the far plane; the two points span the
        // ray.
        const osg::Vec3d a = osg::Vec3d(x, y, 0.0) * inverse, b = osg::Vec3d(x, y, 1.0) * inverse;
        // Linear interpolation to z = 0: with a.z = 59 and b.z = -41 the factor is 59 / 100 =
        // 0.59, and 59 - 100 * 0.59 = 0. The ray must not run parallel to the ground, or the
        // divisor is zero.
        return a + (b - a) * (a.z() / (a.z() - b.z()));
    }
    double heightAt(const osg::Vec3d& p) const
    {
        terrain::OsgHeightMapManager* heights = terrainManager->getHeightMapManager();
        const std::array<float, 2>& spacing = heights->getPostSpacing();
        // Picks the nearest post: at a spacing of 0.5, x = 3.3 gives 6.6 and so post 7.
        return heights->getPostHeight(int64_t(std::lround(p.x() / spacing[0])),
                                      int64_t(std::lround(p.y() / spacing[1])));
    }

    osg::ref_ptr<terrain::TerrainManager> terrainManager;
    osg::ref_ptr<osg::Geode> ground;
};

TEST_F(DiggingTest, TheCoresCallbackDigsWhereTheShellsEventsPointOnlyWhileTheButtonIsHeld)
{
    EXPECT_EQ(app->getDigUpdateCallback(), nullptr) << "made once the configuration is read";
    app->createDigUpdateCallback();
    DigUpdateCallback* digging = app->getDigUpdateCallback();
    ASSERT_NE(digging, nullptr);
    app->createDigUpdateCallback();
    EXPECT_EQ(app->getDigUpdateCallback(), digging) << "one callback";
    dt::TerrainModifier tool = dt::TerrainModifier::makeBox(gmtl::Vec3d(0, 0, 0), 0.5, 0.5, 0.25);
    tool.setCompactionPercentage(1.0f);
    digging->setDigTerrainModifier(tool);
    osg::ref_ptr<terrain::PickHandler> picking = new terrain::PickHandler(digging);
    picking->enableAction(DigUpdateCallback::PUSH_DOWN);
    app->getViewer()->addEventHandler(picking.get());
    lookDown();

    // Off the middle row: a y taken the wrong way up would dig at the mirrored point.
    const float x = 700.0f, y = 200.0f;
    const float height = float(app->getViewer()->getCamera()->getViewport()->height());
    const osg::Vec3d target = groundUnder(x, y), mirrored = groundUnder(x, height - y);
    // The camera looks straight down at the origin, so the mirrored point lies at -y. More than 3
    // m here keeps the two over 6 m apart, too far for one small box to touch both.
    ASSERT_GT(target.y(), 3.0);
    osgGA::EventQueue* window = app->getGraphicsWindow()->getEventQueue();
    window->mouseButtonPress(x, y, 1);
    frames(1);
    EXPECT_EQ(digging->getAction(), DigUpdateCallback::PUSH_DOWN);
    EXPECT_NEAR(heightAt(target), -0.25, 0.02);
    EXPECT_NEAR(heightAt(mirrored), 0.0, 1e-6);

    window->mouseButtonRelease(x, y, 1);
    frames(1);
    EXPECT_EQ(digging->getAction(), DigUpdateCallback::SHOW_MODIFIER);
    const osg::Vec3d elsewhere = groundUnder(x - 300.0f, y);
    // Same row but 300 pixels to the left, over ground that was not dug while the button was held.
    window->mouseMotion(x - 300.0f, y);
    frames(2);
    EXPECT_NEAR(heightAt(elsewhere), 0.0, 1e-6) << "after release nothing digs";
    app->getViewer()->removeEventHandler(picking.get());
}

TEST_F(DiggingTest, TheStartPositionIsTheTerrainsStartLocationAndResetCameraReturnsOverIt)
{
    terrainManager->setStartLocation(gmtl::Vec3d(120.0, -40.0, 3.5));
    EXPECT_EQ(app->getStartPosition(), osg::Vec3d(120.0, -40.0, 3.5));
    // Moves the camera away first, so that resetCamera has to bring it back for the check to pass.
    app->warpCamera(osg::Vec3d(-500.0, 800.0, 90.0));
    app->resetCamera();
    osg::Vec3d eye;
    osg::Quat rotation;
    app->getCameraManipulator()->getNormalCamera()->getTransformation(eye, rotation);
    EXPECT_EQ(eye, osg::Vec3d(120.0, -40.0, 3.5 + Application::START_EYE_HEIGHT));
}

} // namespace
} // namespace test
} // namespace application
} // namespace quorvis
