// Events on the embedded window's own queue, as the shell sends them (y down): camera keys, statistics and
// picking, without a window and drawn into an OpenGL context.
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "agent/tests/RecordingComponent.h"
#include "platform/application/tests/CoreFixture.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include <memory>

using namespace quorvis;
using namespace quorvis::application;
using namespace quorvis::application::test;

namespace
{

class ViewTest : public CoreTest
{
protected:
    osgGA::EventQueue* queue() { return app->getGraphicsWindow()->getEventQueue(); }
    osg::Vec3d eye()
    {
        osg::Vec3d position;
        osg::Quat rotation;
        app->getCameraManipulator()->getNormalCamera()->getTransformation(position, rotation);
        return position;
    }
    // The eye's movement over one frame with the key held from its start.
    osg::Vec3d moveWith(int key)
    {
        const osg::Vec3d before = eye();
        queue()->keyPress(key);
        frames(1);
        queue()->keyRelease(key);
        const osg::Vec3d after = eye();
        frames(1);
        EXPECT_EQ(eye(), after) << "released, the camera stays";
        return after - before;
    }
};

TEST_F(ViewTest, MovementKeysFlyTheNormalCameraAndShiftBoostsThem)
{
    frames(1); // the timer has its step from now on
    const osg::Vec3d ahead = osg::Vec3d(0, 1, -0.2) / osg::Vec3d(0, 1, -0.2).length();
    const double metres = 10.0 * step; // default speed, one frame
    struct Case
    {
        int key;
        osg::Vec3d direction;
        double factor;
    };
    const Case cases[] = {{'w', ahead, 1.0},      {'s', -ahead, 1.0},    {'q', {0, 0, 1}, 1.0},
                          {'z', {0, 0, -1}, 1.0}, {'d', {1, 0, 0}, 1.0}, {'a', {-1, 0, 0}, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(char(c.key));
        const osg::Vec3d moved = moveWith(c.key);
        EXPECT_NEAR((moved - c.direction * metres * c.factor).length(), 0.0, 1e-6);
    }

    agent::Input::instance()->pressButton("shift"); // as the shell reports Shift; the key comes upper case
    const osg::Vec3d boosted = moveWith('W');
    agent::Input::instance()->releaseButton("shift");
    EXPECT_NEAR((boosted - ahead * metres * 5.0).length(), 0.0, 1e-6);

    app->getBracketFactor() *= 10;
    EXPECT_NEAR(moveWith('w').length(), metres * 10.0, 1e-6) << "the bracket keys scale the speed";
}

TEST_F(ViewTest, BTogglesStatistics)
{
    frames(1);
    queue()->keyPress('b');
    queue()->keyRelease('b');
    frames(1);
    ASSERT_NE(app->getStatsHandler()->getCamera(), nullptr);
    EXPECT_NE(app->getStatsHandler()->getCamera()->getNodeMask(), 0u);
    EXPECT_TRUE(app->getViewer()->getViewerStats()->collectStats("frame_rate"));
}

// Two boxes above and below the middle row of a camera looking straight down: a pick at the Qt position of
// the upper one must reach it, not its mirror image.
class PickingTest : public ViewTest
{
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        app->getCameraManipulator()->getNormalCamera()->setTransformation(
            osg::Vec3d(0, 0, 50), osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
        boxAgent("upper", 5.0);
        boxAgent("lower", -5.0);
        agent::Input::instance()->setEnabled(true);
    }
    void boxAgent(const std::string& name, double y)
    {
        agent::AgentNode* agent = app->getAgentNode()->addChild(name);
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 2.0f)));
        osg::ref_ptr<osg::MatrixTransform> place = new osg::MatrixTransform(osg::Matrixd::translate(0, y, 0));
        place->addChild(geode.get());
        agent->getOsgTransform()->addChild(place.get());
        agent->addComponent(
            new agent::test::RecordingComponent(name, journal(), {agent::AgentEvent::MOUSE_PRESS}));
    }
    // Presses and releases the left button where the shell would see the world point (Qt y, down).
    void clickAt(const osg::Vec3d& world)
    {
        const osg::Vec3d window = windowPoint(world);
        const float height = float(app->getGraphicsWindow()->getTraits()->height);
        queue()->mouseButtonPress(float(window.x()), height - float(window.y()), 1);
        queue()->mouseButtonRelease(float(window.x()), height - float(window.y()), 1);
    }
    osg::Vec3d windowPoint(const osg::Vec3d& world)
    {
        const osg::Camera* camera = app->getViewer()->getCamera();
        return world * camera->getViewMatrix() * camera->getProjectionMatrix() *
               camera->getViewport()->computeWindowMatrix();
    }
    // The name of the box that the view's own intersection finds at the window point (y from the bottom),
    // as the terrain and the panels pick.
    std::string intersected(const osg::Vec3d& window)
    {
        osgUtil::LineSegmentIntersector::Intersections hits;
        if (!app->getViewer()->computeIntersections(float(window.x()), float(window.y()), hits))
            return "";
        const osg::NodePath& path = hits.begin()->nodePath;
        for (auto node = path.rbegin(); node != path.rend(); ++node)
            if (agent::AgentNode* agent = agent::AgentNode::getAgentNode((*node)->asTransform()))
                return agent->getName();
        return "";
    }
    // Clicks the upper box before and after a resize, running frames with `frame`.
    void pickTwice(const std::function<void()>& frame)
    {
        frame(); // the camera takes its place
        EXPECT_EQ(intersected(windowPoint(osg::Vec3d(0, 5, 0))), "upper") << "before any mouse event";
        journal().clear();
        clickAt(osg::Vec3d(0, 5, 0));
        frame();
        EXPECT_EQ(journal(), std::vector<std::string>{"upper:mousePress"});

        app->getGraphicsWindow()->resized(0, 0, 640, 400);
        frame();
        journal().clear();
        clickAt(osg::Vec3d(0, 5, 0));
        frame();
        EXPECT_EQ(journal(), std::vector<std::string>{"upper:mousePress"}) << "after a resize";
        journal().clear();
        clickAt(osg::Vec3d(0, -5, 0));
        frame();
        EXPECT_EQ(journal(), std::vector<std::string>{"lower:mousePress"});
        EXPECT_EQ(intersected(windowPoint(osg::Vec3d(0, -5, 0))), "lower");
    }
};

TEST_F(PickingTest, PressOffTheMiddleRowPicksTheAgentUnderItWithoutAWindow)
{
    pickTwice([this] { frames(1); });
}

TEST_F(PickingTest, PressOffTheMiddleRowPicksTheAgentUnderItWhenDrawn)
{
    if (qgetenv("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs an X server";
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process, as Qt's platform plug-in stays loaded.
    static QGuiApplication& gui = *new QGuiApplication(argc, argv);
    (void)gui;
    QOffscreenSurface surface;
    surface.create();
    auto context = std::make_unique<QOpenGLContext>();
    ASSERT_TRUE(context->create());
    ASSERT_TRUE(context->makeCurrent(&surface));
    pickTwice(
        [this]
        {
            app->getViewer()->frame();
            agent::Input::instance()->update();
        });
    // The core releases its GL objects while the context is still current.
    Application::kill();
    app = Application::instance();
    context->doneCurrent();
}

} // namespace
