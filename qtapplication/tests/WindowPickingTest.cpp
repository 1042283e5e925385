// Real X input on the shell's window (xdotool on the test's own display, through Qt's xcb plug-in): the
// agent under a click off the middle row is the one picked, before and after the window is resized, and
// the left, middle and right buttons reach the named inputs as "mouse 1", "mouse 2" and "mouse 4".
// The agent headers (libsigc++) come before Qt's, whose "signals" macro breaks them.
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "agent/tests/RecordingComponent.h"

#include "qtapplication/tests/ShellFixture.h"

#include <QElapsedTimer>

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include <cstdlib>
#include <functional>
#include <string>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

class WindowPickingTest : public ShellTest
{
protected:
    static void xdotool(const std::string& arguments)
    {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }
    std::string window() { return std::to_string(shell().getView().winId()); }
    void SetUp() override { agent::Input::instance()->setEnabled(true); }

    // Loop turns by hand (the main loop would end the program's core): events, then one drawn frame.
    bool turnUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000)
        {
            QCoreApplication::processEvents();
            viewport()->repaint();
            if (done())
                return true;
        }
        return false;
    }

    // A box agent this far ahead of the camera, on the ray through window pixel (x, y from the top).
    void placeBox(const std::string& name, int x, int y)
    {
        turnUntil([] { return true; });
        osg::Camera* camera = core()->getViewer()->getCamera();
        const osg::Matrixd toWorld =
            osg::Matrixd::inverse(camera->getViewMatrix() * camera->getProjectionMatrix() *
                                  camera->getViewport()->computeWindowMatrix());
        const double yUp = camera->getViewport()->height() - 1 - y;
        const osg::Vec3d nearPoint = osg::Vec3d(x, yUp, 0.0) * toWorld;
        const osg::Vec3d farPoint = osg::Vec3d(x, yUp, 1.0) * toWorld;
        osg::Vec3d direction = farPoint - nearPoint;
        direction.normalize();
        const osg::Vec3d centre = camera->getInverseViewMatrix().getTrans() + direction * 30.0;

        agent::AgentNode* agent = core()->getAgentNode()->addChild(name);
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(), 1.5f)));
        osg::ref_ptr<osg::MatrixTransform> place = new osg::MatrixTransform(osg::Matrixd::translate(centre));
        place->addChild(geode.get());
        agent->getOsgTransform()->addChild(place.get());
        agent->addComponent(
            new agent::test::RecordingComponent(name, journal, {agent::AgentEvent::MOUSE_PRESS}));
        centres[name] = centre;
    }

    // Where the box shows now, in Qt's window pixels (y from the top).
    QPoint pixelOf(const std::string& name)
    {
        osg::Camera* camera = core()->getViewer()->getCamera();
        const osg::Vec3d onScreen = centres[name] * camera->getViewMatrix() * camera->getProjectionMatrix() *
                                    camera->getViewport()->computeWindowMatrix();
        return QPoint(int(onScreen.x()), int(camera->getViewport()->height() - 1 - onScreen.y()));
    }

    // The agents a left click at that pixel reached: pressed, seen held, released, seen released.
    agent::test::Journal clickAt(QPoint pixel)
    {
        journal.clear();
        agent::Input* input = agent::Input::instance();
        xdotool("mousemove --window " + window() + " " + std::to_string(pixel.x()) + " " +
                std::to_string(pixel.y()) + " mousedown 1");
        EXPECT_TRUE(turnUntil([input] { return input->isButtonCodePressed("mouse 1"); }));
        xdotool("mouseup 1");
        EXPECT_TRUE(turnUntil([input] { return !input->isButtonCodePressed("mouse 1"); }));
        return journal;
    }

    void resizeTo(int width, int height)
    {
        xdotool("windowsize --sync " + window() + " " + std::to_string(width) + " " + std::to_string(height));
        EXPECT_TRUE(turnUntil(
            [&]
            {
                return viewport()->width() == width && viewport()->height() == height &&
                       core()->getViewer()->getCamera()->getViewport()->height() == height;
            }));
    }

    agent::test::Journal journal;
    std::map<std::string, osg::Vec3d> centres;
};

TEST_F(WindowPickingTest, AClickedAgentOffTheMiddleRowIsPickedBeforeAndAfterAResize)
{
    placeBox("upper", viewWidth / 2 + 60, viewHeight / 4);
    placeBox("lower", viewWidth / 2 - 60, viewHeight * 3 / 4);
    for (const QSize size : {QSize(viewWidth, viewHeight), QSize(640, 480)})
    {
        SCOPED_TRACE(size.width());
        resizeTo(size.width(), size.height());
        EXPECT_EQ(clickAt(pixelOf("upper")), agent::test::Journal{"upper:mousePress"});
        EXPECT_EQ(clickAt(pixelOf("lower")), agent::test::Journal{"lower:mousePress"});
        // Where the mirror image of the upper box would be: nothing there.
        const QPoint upper = pixelOf("upper");
        EXPECT_EQ(clickAt(QPoint(upper.x(), size.height() - 1 - upper.y())), agent::test::Journal{});
    }
    resizeTo(viewWidth, viewHeight);
}

TEST_F(WindowPickingTest, LeftMiddleAndRightButtonsReachTheNamedInputsAsMouse1And2And4)
{
    const std::pair<int, const char*> cases[] = {{1, "mouse 1"}, {2, "mouse 2"}, {3, "mouse 4"}};
    agent::Input* input = agent::Input::instance();
    for (const auto& [button, code] : cases)
    {
        SCOPED_TRACE(code);
        xdotool("mousemove --window " + window() + " 20 20 mousedown " + std::to_string(button));
        EXPECT_TRUE(turnUntil([&] { return input->isButtonCodePressed(code); }));
        for (const auto& [otherButton, otherCode] : cases)
            EXPECT_EQ(input->isButtonCodePressed(otherCode), otherButton == button) << otherCode;
        xdotool("mouseup " + std::to_string(button));
        EXPECT_TRUE(turnUntil([&] { return !input->isButtonCodePressed(code); }));
    }
}

} // namespace
