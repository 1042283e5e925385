// The joystick panel numbering scripted joysticks through the application core's configuration thread.
#include "platform/application/Application.h"
#include "platform/application/JoystickSource.h"
#include "platform/timer/Timer.h"
#include "plugin/testing/WidgetPluginFixture.h"
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace quorvis;

namespace
{

// One loaded panel serves the whole suite, so its state passes from test to test; SetUp therefore
// restores the clock, the root path and the button.
class JoystickWidgetPluginTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Half a second a frame lets scripted times of 1, 2 and 3 seconds arrive after a few
        // frames.
        timer::Timer::instance()->setFixedStep(0.5);
        panel = plugin::testing::loadWidgetPlugin("libquorvis_joystick_widget_plugin.so");
    }
    static void TearDownTestSuite() { application::Application::kill(); }

    void SetUp() override
    {
        ASSERT_NE(panel, nullptr);
        timer::Timer::instance()->reset();
        fs::create_directories(root);
        utility::CoreConfiguration::setRootPath(root.string() + "/");
        // An earlier test may have left the button disabled, and click() on a disabled button does
        // nothing.
        button()->setEnabled(true);
    }
    void TearDown() override { fs::remove_all(root); }

    QPushButton* button() { return panel->getWidget()->findChild<QPushButton*>("configureButton"); }
    QLabel* prompt() { return panel->getWidget()->findChild<QLabel*>("promptLabel"); }
    application::Application* core() { return application::Application::instance(); }

    // Presses as "<time> <device>" pairs; each is a button going down and up again at once.
    void script(const std::string& presses)
    {
        std::istringstream in(presses);
        std::ostringstream text;
        double time;
        int device;
        // The pair "1 3" becomes "1 3 button 0 down" and "1 3 button 0 up". The loop ends at the
        // first pair that cannot be read.
        while (in >> time >> device)
            text << time << " " << device << " button 0 down\n" << time << " " << device << " button 0 up\n";
        auto source = std::make_unique<application::ScriptedJoystickSource>();
        std::string error;
        // ASSERT_TRUE requires a function returning void, and on failure it leaves this helper,
        // not the calling test.
        ASSERT_TRUE(source->loadText(text.str(), error)) << error;
        core()->getJoysticks().setSource(std::move(source));
    }
    // Frames, with time for the configuration thread between them, until the button is enabled again.
    bool runUntilComplete()
    {
        // The panel does its part inside the frame, while the sleep lets the configuration thread
        // see the press and report it. The limit of 400 frames turns a stuck run into a failed
        // test instead of a hang.
        for (int i = 0; i < 400 && !button()->isEnabled(); ++i)
        {
            core()->runHeadlessFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return button()->isEnabled();
    }
    // Gives an empty string when the file does not exist.
    std::string configFile() const
    {
        std::ifstream in(root / "joysticks.cfg");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static inline widget::plugin::WidgetPlugin* panel = nullptr;
    // The process id keeps test processes running side by side out of each other's directory.
    fs::path root = fs::temp_directory_path() / ("joystick_root_" + std::to_string(::getpid()));
};

TEST_F(JoystickWidgetPluginTest, PanelIsTheLoadedWidgetPluginWithItsFormAndFrameRole)
{
    EXPECT_EQ(panel->getText(), "Joystick");
    EXPECT_EQ(panel->getWidget()->objectName(), "JoystickWidgetPlugin");
    EXPECT_EQ(panel->getWidget()->windowTitle(), "Joystick");
    EXPECT_EQ(prompt()->text(), "Joystick Configuration");
    EXPECT_EQ(button()->text(), "Configure");
    EXPECT_EQ(core()->getFrameUpdatePlugins().size(), 1u) << "the loader hands the frame role to the core";
}

TEST_F(JoystickWidgetPluginTest, NumbersDevicesInPressOrderAndWritesTheFile)
{
    // The count has to be set before the click, which passes it on to the thread.
    core()->setNumJoysticks(2);
    script("1 3\n2 1\n");
    button()->click();
    EXPECT_FALSE(button()->isEnabled());
    // One frame brings the clock to 0.5 s, before the first press at 1 s, so the prompt still asks
    // for the first joystick.
    core()->runHeadlessFrame();
    EXPECT_EQ(prompt()->text(), "Please press joystick number 1 of 2");

    ASSERT_TRUE(runUntilComplete());
    EXPECT_EQ(prompt()->text(), "Configuration complete for 2 joystick(s)");
    // Device 3 was pressed first and gets 0: the core numbers from 0, the prompt from 1.
    EXPECT_EQ(core()->getJoysticks().getJoystickNumber(3), 0);
    EXPECT_EQ(core()->getJoysticks().getJoystickNumber(1), 1);
    // The lines go by device, not by press: first the count 2, then device 1 with number 1, then
    // device 3 with number 0.
    EXPECT_EQ(configFile(), "2\n1 1\n3 0\n");
}

TEST_F(JoystickWidgetPluginTest, ASecondPressOnANumberedJoystickIsIgnored)
{
    core()->setNumJoysticks(2);
    // If the repeated press of device 3 counted, the run would end at 2 s and device 1 would have
    // no number.
    script("1 3\n2 3\n3 1\n");
    button()->click();
    ASSERT_TRUE(runUntilComplete());
    EXPECT_EQ(core()->getJoysticks().getJoystickNumber(3), 0);
    EXPECT_EQ(core()->getJoysticks().getJoystickNumber(1), 1);
    EXPECT_EQ(configFile(), "2\n1 1\n3 0\n") << "every joystick has its number when the run completes";
}

TEST_F(JoystickWidgetPluginTest, UnwritableRootCompletesTheRunAndWritesNothing)
{
    // The empty last part gives the path its closing slash, needed because the file name is
    // appended as plain text. Opening a file for writing does not create the missing directory, so
    // the write fails.
    utility::CoreConfiguration::setRootPath((root / "missing" / "").string());
    core()->setNumJoysticks(1);
    script("1 2\n");
    button()->click();
    ASSERT_TRUE(runUntilComplete());
    EXPECT_EQ(prompt()->text(), "Configuration complete for 1 joystick(s)");
    EXPECT_FALSE(fs::exists(root / "missing"));
    EXPECT_EQ(core()->getJoysticks().getJoystickNumber(2), 0);
}

TEST_F(JoystickWidgetPluginTest, NoJoysticksLeavesTheButtonDisabled)
{
    core()->setNumJoysticks(0);
    panel->initialize();
    EXPECT_FALSE(button()->isEnabled());
    core()->setNumJoysticks(2);
    // initialize() disables but never enables, so the button is enabled by hand here and the
    // second call only has to leave it alone.
    button()->setEnabled(true);
    panel->initialize();
    EXPECT_TRUE(button()->isEnabled());
}

} // namespace
