// Set-up of the digging tests: the terrain manager under a scene root on an embedded viewer (intersections
// need no GL) looking straight down on flat loaded ground, with the dig callback as the root's update
// callback.
#pragma once

#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/tests/HeightFixture.h"
#include "utils/CoreConfiguration.h"

#include <osgUtil/UpdateVisitor>
#include <osgViewer/Viewer>

#include <cmath>

namespace quorvis
{
namespace terrain
{
namespace test
{

class DigTest : public HeightTest
{
protected:
    static constexpr int WIDTH = 400;
    static constexpr int HEIGHT = 300;
    static constexpr double EYE_HEIGHT = 60.0;

    void SetUp() override
    {
        HeightTest::SetUp();
        utility::CoreConfiguration::setRootPath(QUORVIS_RUN_ROOT "/");
        load(makeFlat(500.0, 0.0));
        scene = new osg::Group;
        scene->addChild(terrain.get());
        viewer = new osgViewer::Viewer;
        viewer->setUpViewerAsEmbeddedInWindow(0, 0, WIDTH, HEIGHT);
        viewer->getCamera()->setViewMatrixAsLookAt(osg::Vec3d(0, 0, EYE_HEIGHT), osg::Vec3d(0, 0, 0),
                                                   osg::Vec3d(0, 1, 0));
        viewer->getCamera()->setProjectionMatrixAsPerspective(45.0, double(WIDTH) / HEIGHT, 1.0, 1000.0);
        // As the Qt shell feeds the embedded window: its size, and y growing downwards.
        window = dynamic_cast<osgViewer::GraphicsWindow*>(viewer->getCamera()->getGraphicsContext());
        window->getEventQueue()->windowResize(0, 0, WIDTH, HEIGHT);
        window->getEventQueue()->getCurrentEventState()->setMouseYOrientation(
            osgGA::GUIEventAdapter::Y_INCREASING_DOWNWARDS);
        viewer->getEventQueue()->getCurrentEventState()->setMouseYOrientation(
            osgGA::GUIEventAdapter::Y_INCREASING_DOWNWARDS);
        viewer->setSceneData(scene.get());
        callback = new DigUpdateCallback(viewer.get(), terrain, scene.get());
        scene->setUpdateCallback(callback.get());
    }
    void TearDown() override
    {
        scene->setUpdateCallback(nullptr);
        terrain->removeChild(callback->getModifierGeometry());
        scene->removeChild(terrain.get());
        callback = nullptr;
        viewer = nullptr;
        HeightTest::TearDown();
    }

    /// Event handlers, then the update traversal (the callback's frame step); no rendering.
    void frame()
    {
        viewer->advance();
        viewer->eventTraversal();
        viewer->updateTraversal();
    }
    /// One update traversal of the scene without the viewer's events.
    void update()
    {
        osgUtil::UpdateVisitor visitor;
        visitor.setTraversalNumber(++traversal);
        scene->accept(visitor);
    }

    /// Where the ray through a window position (y downwards) meets the ground z = 0.
    osg::Vec3d groundUnder(float x, float yDown) const
    {
        const osg::Camera* camera = viewer->getCamera();
        const osg::Matrixd toWindow = camera->getViewMatrix() * camera->getProjectionMatrix() *
                                      camera->getViewport()->computeWindowMatrix();
        const osg::Matrixd inverse = osg::Matrixd::inverse(toWindow);
        const double y = HEIGHT - yDown;
        const osg::Vec3d nearPoint = osg::Vec3d(x, y, 0.0) * inverse,
                         farPoint = osg::Vec3d(x, y, 1.0) * inverse;
        const double t = nearPoint.z() / (nearPoint.z() - farPoint.z());
        return nearPoint + (farPoint - nearPoint) * t;
    }
    /// The height of the page post nearest a terrain-local point (the page is made when missing).
    double heightAt(const osg::Vec3d& p)
    {
        const std::array<float, 2>& spacing = manager->getPostSpacing();
        return manager->getPostHeight(int64_t(std::lround(p.x() / spacing[0])),
                                      int64_t(std::lround(p.y() / spacing[1])));
    }

    osg::ref_ptr<osg::Group> scene;
    osg::ref_ptr<osgViewer::Viewer> viewer;
    osgViewer::GraphicsWindow* window = nullptr;
    osg::ref_ptr<DigUpdateCallback> callback;
    unsigned traversal = 0;
};

} // namespace test
} // namespace terrain
} // namespace quorvis
