// The core's labels, sun, camera operations and joining the DIS exercise.
#include "agent/AgentNodeEventHandler.h"
#include "dis/tests/DisTestSupport.h"
#include "logging/testing/LogCapture.h"
#include "platform/application/tests/CoreFixture.h"
#include "platform/pdu/Entity_State_PDU.h"
#include "sound/SoundManager.h"
#include "xml_parser/XMLReader.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <osg/PolygonMode>

using namespace quorvis;
using namespace quorvis::application;
using namespace quorvis::application::test;

namespace
{

// Adds a camera reading to the core fixture, whose set-up and tear-down give each test its own
// application.
class CoreServicesTest : public CoreTest
{
protected:
    // Reads the normal camera whichever one is selected, so a position checked here says nothing
    // about the current view.
    osg::Vec3d eye()
    {
        osg::Vec3d position;
        osg::Quat rotation;
        app->getCameraManipulator()->getNormalCamera()->getTransformation(position, rotation);
        return position;
    }
};

// Follows one label through stepping, direct selection and wrap-around, while the listener's
// record shows which calls count as a change.
TEST(EnumStateLabel, StepsThroughItsStatesAndTellsTheListener)
{
    EnumStateLabel label("Quorvis LLC", false, osg::Vec4(1, 1, 1, 0.1f));
    EXPECT_EQ(label.getTextLabel().text, "Quorvis LLC");
    std::vector<int> told;
    label.setListener([&](int state) { told.push_back(state); });
    label.changeState();
    EXPECT_EQ(label.getEnumState(), 0) << "one state: it stays";
    label.addState("second", true, osg::Vec4(1, 0, 0, 1));
    label.addState("third", false, osg::Vec4(0, 1, 0, 1));
    label.changeState();
    EXPECT_EQ(label.getTextLabel().text, "second");
    EXPECT_TRUE(label.getFlag());
    // Neither 7 nor -1 names one of the three states, so the label stays at 1 and the listener
    // hears nothing.
    label.setEnumState(7);
    label.setEnumState(-1);
    EXPECT_EQ(label.getEnumState(), 1) << "states outside the list are ignored";
    label.setEnumState(2);
    label.changeState();
    EXPECT_EQ(label.getEnumState(), 0) << "after the last comes the first";
    label.setText("Temperature: 21");
    EXPECT_EQ(label.getTextLabel().text, "Temperature: 21");
    // The first 0 comes from stepping with a single state, which still notifies. Then follow 1
    // from the next step, 2 from the direct selection and 0 from the wrap. Adding states, setting
    // the text and the two ignored selections leave no entry.
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 0}));
}

// Looks the colours up by uniform name on the scene root, as a shader would find them, so it also
// covers the core having attached them there.
TEST_F(CoreServicesTest, SunPublishesItsColoursOnTheSceneRootAndKeepsTheTime)
{
    SunSource* sun = app->getSunSource();
    const osg::Vec4 ambient(0.1f, 0.2f, 0.3f, 1), diffuse(0.4f, 0.5f, 0.6f, 1), specular(0.7f, 0.8f, 0.9f, 1);
    sun->setDaylightColours(ambient, diffuse, specular);
    osg::StateSet* root = app->getSceneData()->getStateSet();
    ASSERT_NE(root, nullptr);
    const std::pair<const char*, osg::Vec4> uniforms[] = {
        {"SunAmbient", ambient}, {"SunDiffuse", diffuse}, {"SunSpecular", specular}};
    for (const auto& [name, colour] : uniforms)
    {
        osg::Vec4 value;
        // A missing uniform must end the test here, as the next line dereferences it.
        ASSERT_NE(root->getUniform(name), nullptr) << name;
        root->getUniform(name)->get(value);
        EXPECT_EQ(value, colour) << name;
    }
    EXPECT_EQ(sun->getLight()->getDiffuse(), diffuse);

    sun->setTimeOfDay(23.5);
    EXPECT_EQ(sun->getTimeAsString(), "23:30");
    // 45 minutes are 2700 s, or 0.75 h: 23.5 + 0.75 = 24.25, which wraps to 0.25 h and prints as
    // 00:15.
    sun->advance(45 * 60);
    EXPECT_EQ(sun->getTimeAsString(), "00:15");
    frames(1); // a frame of 0.5 s changes no minute
    EXPECT_EQ(sun->getTimeAsString(), "00:15");
}

// Changes the labels' states directly, without key events, and checks the effect on the scene, the
// viewer and the event handler.
TEST_F(CoreServicesTest, LabelsSwitchWhatTheyName)
{
    app->getModeLabelN()->changeState();
    const auto* mode = dynamic_cast<const osg::PolygonMode*>(
        app->getSceneData()->getStateSet()->getAttribute(osg::StateAttribute::POLYGONMODE));
    ASSERT_NE(mode, nullptr) << "wireframe on";
    EXPECT_EQ(mode->getMode(osg::PolygonMode::FRONT), osg::PolygonMode::LINE);
    app->getModeLabelN()->changeState();
    // Switching back removes the attribute altogether; a polygon mode of FILL left on the root
    // would fail here.
    EXPECT_EQ(app->getSceneData()->getStateSet()->getAttribute(osg::StateAttribute::POLYGONMODE), nullptr);

    app->getModeLabelCtrlL()->changeState();
    EXPECT_EQ(app->getViewer()->getLightingMode(), osg::View::HEADLIGHT);
    // A node mask of 0 takes the sun out of traversal, so the headlight is not added to it. The
    // second change must also give the viewer back its NO_LIGHT mode.
    EXPECT_EQ(app->getSunSource()->getNodeMask(), 0u);
    app->getModeLabelCtrlL()->changeState();
    EXPECT_EQ(app->getViewer()->getLightingMode(), osg::View::NO_LIGHT);

    app->getModeLabelM()->changeState();
    EXPECT_FALSE(app->getAgentNodeEventHandler()->getDoFindAgentUnderCursor());
    EXPECT_EQ(app->getDigActionLabel()->getNumStates(), 4) << "one state per dig action";
}

// Runs through resetting, selecting, warping, zooming and detail scaling on one core; later steps
// build on the state left by earlier ones.
TEST_F(CoreServicesTest, CameraOperations)
{
    StateLabelSwitchCameraManipulator* cameras = app->getCameraManipulator();
    EXPECT_EQ(app->getViewer()->getCameraManipulator(), cameras);
    EXPECT_EQ(app->getStartPosition(), osg::Vec3d(0, 0, 0)) << "the terrain's start location";
    app->resetCamera();
    // The start position is on the ground at the origin, so the reset has to lift the eye by the
    // start height.
    EXPECT_EQ(eye(), osg::Vec3d(0, 0, Application::START_EYE_HEIGHT));

    cameras->selectCameraManipulator(1);
    EXPECT_EQ(cameras->getCurrentCameraManipulator()->getName(), "Tether");
    EXPECT_EQ(cameras->getStateLabel().getTextLabel().text, "Camera: Tether");
    // Called while the tether camera is selected, to show that a warp first returns to camera 0
    // and then moves it.
    app->warpCamera(osg::Vec3d(-5, 6, 7));
    EXPECT_EQ(cameras->getCurrentCameraIndex(), 0u) << "a warp is the normal camera's";
    EXPECT_EQ(eye(), osg::Vec3d(-5, 6, 7));
    // Index 9 names no camera, and the selection must stay at 0.
    cameras->selectCameraManipulator(9);
    EXPECT_EQ(cameras->getCurrentCameraIndex(), 0u);

    double fovy = 0, aspect = 0, zNear = 0, zFar = 0;
    // Zooming divides the field of view: 30 / 1.25 = 24 degrees. A factor of 0 has no usable
    // quotient, so the 24 must survive it.
    app->zoomFactor(1.25);
    ASSERT_TRUE(app->getViewer()->getCamera()->getProjectionMatrixAsPerspective(fovy, aspect, zNear, zFar));
    EXPECT_NEAR(fovy, 30.0 / 1.25, 1e-6);
    app->zoomFactor(0.0);
    app->getViewer()->getCamera()->getProjectionMatrixAsPerspective(fovy, aspect, zNear, zFar);
    EXPECT_NEAR(fovy, 24.0, 1e-6) << "a factor of 0 is ignored";
    // Two calls show that the factor multiplies the current scale rather than replacing it: 1.1 *
    // 1.1 = 1.21.
    app->lodScaleFactor(1.1);
    app->lodScaleFactor(1.1);
    EXPECT_NEAR(app->getViewer()->getCamera()->getLODScale(), 1.21f, 1e-5);
}

// Sends a small configuration through the real XML reader, mixing values that convert, one that
// does not, and a setting left out.
TEST_F(CoreServicesTest, SettingsComeFromTheApplicationSection)
{
    // The process id keeps test processes running side by side in one folder from sharing a file.
    const std::string file = "application_settings_" + std::to_string(::getpid()) + ".xml";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it.
    std::ofstream(file) << "<config><application listenerRadius=\"250\" scenarioGenMode=\"true\" "
                           "guiLayoutFile=\"layout.xml\" watermarkWidth=\"wide\"/></config>";
    // Must exist before the parse, because the warning about "wide" is issued while the attributes
    // are read.
    logging::testing::LogCapture log({"parser"}, logging::LEVEL_WARN);
    xml_parser::XMLReader reader;
    reader.registerHandler(&app->getXMLHandler());
    ASSERT_TRUE(reader.parse(file));
    std::remove(file.c_str());

    EXPECT_FLOAT_EQ(sound::SoundManager::instance()->getListenerRadius(), 250.0f);
    EXPECT_TRUE(app->isScenarioGenMode());
    // The file does not mention full screen, so this checks the default.
    EXPECT_FALSE(app->isFullScreen());
    EXPECT_EQ(app->getGuiLayoutFile(), "layout.xml");
    EXPECT_EQ(app->getWatermarkWidth(), 200) << "a value that does not convert keeps the default";
    EXPECT_EQ(log.count("watermarkWidth"), 1) << "and is reported";
}

// Plays the receiving station on the loopback network and counts what joining sends.
TEST_F(CoreServicesTest, JoiningTheSimulationSendsOneEntityState)
{
    testsupport::UdpPeer station;
    // The ports have to be set before joining, so that the entity state goes to this test's own
    // peer.
    testsupport::configureLoopback(station.port(), testsupport::UdpPeer::freePort());
    app->joinSimulation();
    testsupport::Datagram datagram;
    // The datagram is decoded next, so a missing one ends the test.
    ASSERT_TRUE(station.receive(datagram, 1000));
    EXPECT_NE(distest::decodeAs<KDIS::PDU::Entity_State_PDU>(datagram), nullptr);
    // A passing run waits this limit out in full, hence a tenth of the first one.
    EXPECT_FALSE(station.receive(datagram, 100)) << "exactly one";
    // The fixture's tear-down names just the application and the timer, so the network interface
    // is ended here and its ports do not carry over to another test.
    dis::DISInterface::kill();
}

} // namespace
