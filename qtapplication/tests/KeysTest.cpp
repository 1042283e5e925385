// The view's keys: what reaches OSG and the named inputs, the key commands, the tether camera and the gate
// that keeps input from the view while GUI input is active.
#include "qtapplication/tests/ShellFixture.h"

#include "agent/Input.h"
#include "dis/DISInterface.h"
#include "terrain/TerrainManager.h"

#include <QKeyEvent>

#include <osgDB/ReadFile>

#include <cstdio>
#include <functional>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

// Sends key events to the shell's view and checks what comes out on three sides: the OSG event
// queue, the named inputs of agent::Input, and the state of the core. The press and release
// helpers deliver their event before they return, so a test can check the result on the next line.
// Events queue up until takeEvents drains them, which is why the fixture does so before and after
// a test. Core state is not reset by the fixture; tests that move a label, the view size or the
// input gate put it back themselves.
class KeysTest : public ShellTest
{
protected:
    void press(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(&shell().getView(), &event);
    }
    void release(int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(&shell().getView(), &event);
    }
    // The returned value carries the override bit as well as on or off, so compare it with the
    // combined flags.
    osg::StateAttribute::GLModeValue terrainLighting()
    {
        return terrain::TerrainManager::instance()->getOrCreateStateSet()->getMode(GL_LIGHTING);
    }
    // The vertical angle in degrees. It stays 0 if the projection is not a perspective one.
    double fieldOfView()
    {
        double fovy = 0, aspect = 0, zNear = 0, zFar = 0;
        core()->getViewer()->getCamera()->getProjectionMatrixAsPerspective(fovy, aspect, zNear, zFar);
        return fovy;
    }
    bool tetherSelected()
    {
        application::StateLabelSwitchCameraManipulator* cameras = core()->getCameraManipulator();
        return cameras->getCurrentCameraManipulator() == cameras->getTetherCamera();
    }
    void SetUp() override { takeEvents(); }
    void TearDown() override
    {
        takeEvents();
        agent::Input::instance()->update();
    }
};

TEST_F(KeysTest, TheFirstByteOfTheTextReachesOsgAndTheTextTheNamedInputs)
{
    struct Case
    {
        int key;
        QString text;
        int osgKey;
    };
    // The two W rows share a key code, so only the text can explain the different OSG keys. Keys
    // without text give 0. The last row expects the single Latin-1 byte 0xe7; in UTF-8 the same
    // letter would start with 0xc3.
    const Case cases[] = {{Qt::Key_W, "w", 'w'},
                          {Qt::Key_W, "W", 'W'},
                          {Qt::Key_Right, "", 0},
                          {Qt::Key_F7, "", 0},
                          {Qt::Key_Ccedilla, QString(QChar(0xe7)), 0xe7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.toStdString());
        press(c.key, c.text);
        release(c.key, c.text);
        const osgGA::EventQueue::Events events = takeEvents();
        // Stops the test on a wrong count, because front and back below are the press and the
        // release only when there are exactly two events.
        ASSERT_EQ(events.size(), 2u);
        const osgGA::GUIEventAdapter* down = events.front()->asGUIEventAdapter();
        const osgGA::GUIEventAdapter* up = events.back()->asGUIEventAdapter();
        EXPECT_EQ(down->getEventType(), osgGA::GUIEventAdapter::KEYDOWN);
        EXPECT_EQ(down->getKey(), c.osgKey);
        EXPECT_EQ(up->getEventType(), osgGA::GUIEventAdapter::KEYUP);
        EXPECT_EQ(up->getKey(), c.osgKey);
        // Without text there is no name to look up, so the arrow and function keys are checked on
        // the OSG side only.
        if (!c.text.isEmpty())
        {
            EXPECT_TRUE(agent::Input::instance()->wasButtonCodePressed(c.text.toStdString()));
            EXPECT_TRUE(agent::Input::instance()->wasButtonCodeReleased(c.text.toStdString()));
        }
        agent::Input::instance()->update();
    }
}

TEST_F(KeysTest, ModifiersPressTheirNamedInputsAndAltHoldsTheTetherCamera)
{
    agent::Input* input = agent::Input::instance();
    // As X reports them: the modifiers held before the key (Qt adds the key's own modifier).
    press(Qt::Key_Shift, "");
    // Shift is still held, so it is the modifier reported with Control.
    press(Qt::Key_Control, "", Qt::ShiftModifier);
    EXPECT_TRUE(input->isButtonCodePressed("shift"));
    EXPECT_TRUE(input->isButtonCodePressed("control"));
    EXPECT_FALSE(tetherSelected());

    press(Qt::Key_Alt, "");
    EXPECT_TRUE(input->isButtonCodePressed("alternate"));
    EXPECT_TRUE(tetherSelected());
    // An ordinary key pressed and released while Alt is down must not disturb the camera; only
    // Alt's own release ends the tether.
    press(Qt::Key_W, "w", Qt::AltModifier);
    EXPECT_TRUE(tetherSelected());
    release(Qt::Key_W, "w", Qt::AltModifier);
    EXPECT_TRUE(tetherSelected()) << "releasing another key leaves the camera";

    release(Qt::Key_Shift, "");
    release(Qt::Key_Control, "");
    release(Qt::Key_Alt, "");
    EXPECT_FALSE(input->isButtonCodePressed("shift"));
    EXPECT_FALSE(input->isButtonCodePressed("control"));
    EXPECT_FALSE(input->isButtonCodePressed("alternate"));
    EXPECT_FALSE(tetherSelected()) << "Alt released: the normal camera again";
}

TEST_F(KeysTest, KeyCommandsActOnTheCore)
{
    application::Application* app = core();
    osg::Camera* camera = app->getViewer()->getCamera();
    struct Case
    {
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        std::function<double()> read;
        double factor; // the value afterwards over the value before
    };
    // Adds 1 so that a label in state 0 can be used as a divisor. Going from state 0 to 1 reads as
    // 1 then 2, factor 2.0; going back reads as 2 then 1, factor 0.5.
    const auto state = [](application::EnumStateLabel* label)
    { return [label] { return double(label->getEnumState() + 1); }; };
    // The order of the rows matters, since most pairs undo themselves: 1.1 and 1/1.1, 0.1 and 10,
    // 0.8 and 1.25 each multiply to 1. The L pair is the exception: Ctrl+L moves its label from 0
    // to 1 and plain L leaves it there. Character 12 is the control code that Ctrl+L produces as
    // text.
    const Case cases[] = {
        {Qt::Key_Up, "", Qt::NoModifier, [&] { return double(camera->getLODScale()); }, 1.1},
        {Qt::Key_Down, "", Qt::NoModifier, [&] { return double(camera->getLODScale()); }, 1.0 / 1.1},
        {Qt::Key_BracketLeft, "[", Qt::NoModifier, [&] { return app->getBracketFactor(); }, 0.1},
        {Qt::Key_BracketRight, "]", Qt::NoModifier, [&] { return app->getBracketFactor(); }, 10.0},
        {Qt::Key_Period, ".", Qt::NoModifier, [&] { return fieldOfView(); }, 0.8},
        {Qt::Key_Comma, ",", Qt::NoModifier, [&] { return fieldOfView(); }, 1.25},
        {Qt::Key_M, "m", Qt::NoModifier, state(app->getModeLabelM()), 2.0},
        {Qt::Key_M, "m", Qt::NoModifier, state(app->getModeLabelM()), 0.5},
        {Qt::Key_N, "N", Qt::ShiftModifier, state(app->getModeLabelN()), 2.0},
        {Qt::Key_N, "n", Qt::NoModifier, state(app->getModeLabelN()), 0.5},
        {Qt::Key_L, QString(QChar(12)), Qt::ControlModifier, state(app->getModeLabelCtrlL()), 2.0},
        {Qt::Key_L, "l", Qt::NoModifier, state(app->getModeLabelCtrlL()), 1.0},
        {Qt::Key_Home, "", Qt::NoModifier, [&] { return app->isFirstPersonMode() ? 2.0 : 1.0; }, 2.0},
        {Qt::Key_Home, "", Qt::NoModifier, [&] { return app->isFirstPersonMode() ? 2.0 : 1.0; }, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        // Read afresh for each row, so the check is on the ratio and does not depend on the
        // absolute value left by earlier rows.
        const double before = c.read();
        press(c.key, c.text, c.modifiers);
        release(c.key, c.text, c.modifiers);
        EXPECT_NEAR(c.read() / before, c.factor, 1e-6);
    }
    EXPECT_EQ(app->getModeLabelCtrlL()->getEnumState(), 1) << "plain L advances no label";
    // Plain L did not take the label back, so it is moved on here by hand.
    app->getModeLabelCtrlL()->changeState();
}

TEST_F(KeysTest, LForcesTerrainLightingOffThenOnAndControlLToo)
{
    // OFF is 0, ON is 1 and OVERRIDE is 2, so the expected values are 2 and 3. A mode set without
    // the override would fail both checks.
    const auto off = osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE;
    const auto on = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
    press(Qt::Key_L, "l");
    EXPECT_EQ(terrainLighting(), off) << "the first L forces lighting off";
    press(Qt::Key_L, QString(QChar(12)), Qt::ControlModifier);
    EXPECT_EQ(terrainLighting(), on);
    // Ctrl+L also advanced its label, which is moved on again here. The lighting itself stays
    // forced on after the test.
    core()->getModeLabelCtrlL()->changeState();
}

TEST_F(KeysTest, F8WritesTheCameraAndSceneThatOsgconvReads)
{
    // Removes a file left by an earlier run, which could otherwise be read back and hide that F8
    // wrote nothing. If there is none, the call fails harmlessly.
    std::remove("scene.osg");
    press(Qt::Key_F8, "");
    osg::ref_ptr<osg::Node> written = osgDB::readNodeFile("scene.osg");
    ASSERT_TRUE(written.valid());
    EXPECT_NE(written->asCamera(), nullptr);
    // Needs osgconv on the search path. A zero exit status alone is not enough, so the converted
    // file is read back as well.
    EXPECT_EQ(std::system("osgconv scene.osg scene_copy.osgt > /dev/null 2>&1"), 0);
    osg::ref_ptr<osg::Node> converted = osgDB::readNodeFile("scene_copy.osgt");
    EXPECT_TRUE(converted.valid());
}

TEST_F(KeysTest, EWithDisOffSendsNothingAndStillReachesOsg)
{
    // A precondition: with DIS on, E would send an Entity State PDU.
    ASSERT_FALSE(dis::DISInterface::instance()->isEnabled());
    press(Qt::Key_E, "e");
    // One event, not two, because the key is pressed but not released.
    EXPECT_EQ(takeEvents().size(), 1u);
}

TEST_F(KeysTest, GuiInputKeepsKeysAndMouseFromTheViewButNotResizes)
{
    core()->setGuiInputActive(true);
    // Compared as whole thousandths: a factor of 1 gives 1000, and a bracket key that got through
    // would make it 10000.
    const int bracketBefore = int(core()->getBracketFactor() * 1000);
    press(Qt::Key_BracketRight, "]");
    press(Qt::Key_K, "k");
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &click);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_FALSE(agent::Input::instance()->wasButtonCodePressed("]"));
    EXPECT_EQ(int(core()->getBracketFactor() * 1000), bracketBefore);

    // The gate is still closed here, yet the graphics window must follow the new width once the
    // events have been processed.
    shell().getView().resize(viewWidth + 20, viewHeight);
    settle();
    EXPECT_EQ(core()->getGraphicsWindow()->getTraits()->width, viewWidth + 20);
    // The checks above are all EXPECT, so a failed one still reaches this line and the gate does
    // not stay closed for later tests. The size is put back for the same reason.
    core()->setGuiInputActive(false);
    shell().getView().resize(viewWidth, viewHeight);
    settle();
}

} // namespace
