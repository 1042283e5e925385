// Joystick activity from a scripted device into the named inputs, the numbering, and the config thread.
#include "agent/Input.h"
#include "platform/application/JoystickConfigThread.h"
#include "platform/application/tests/CoreFixture.h"

#include <chrono>
#include <thread>

using namespace quorvis;
using namespace quorvis::application;
using namespace quorvis::application::test;

namespace
{

// Feeds scripted joystick activity through the core's polling and checks what comes out at the
// named inputs and at the configuration thread. Each script line gives a time, a device, a control
// with its index, and a value; a frame applies the lines whose time has come. A test therefore
// installs its script first and then runs frames to move the clock.
class JoystickTest : public CoreTest
{
protected:
    void script(const std::string& text)
    {
        auto source = std::make_unique<ScriptedJoystickSource>();
        std::string error;
        // A failed assertion leaves only this helper, so the source is not installed but the
        // calling test goes on.
        ASSERT_TRUE(source->loadText(text, error)) << error;
        app->getJoysticks().setSource(std::move(source));
    }
    agent::Input* input = agent::Input::instance();
};

TEST_F(JoystickTest, RemappedDeviceReachesTheInputsByItsNumber)
{
    script("# device 0: button 2 held for a second, axis 1 half way\n"
           "0 0 button 2 down\n"
           "0 0 axis 1 0.5\n"
           "1.0 0 button 2 up\n");
    EXPECT_EQ(app->getJoysticks().getNumDevices(), 1);
    EXPECT_EQ(app->getNumJoysticks(), 0) << "only the controls files declare joysticks";
    // Device 0 now reports as joystick 1, so the button code with number 0 must stay silent.
    app->setJoystickRemapping(0, 1);
    agent::VirtualInput throttle;
    throttle.name = "app_test_throttle";
    throttle.joyNum = 1;
    throttle.axis = 1;
    throttle.scale = 2.0f;
    input->addVirtualInput(throttle);

    frames(1); // t = 0.5
    EXPECT_TRUE(input->isButtonCodePressed("joystick 1 button 2"));
    EXPECT_FALSE(input->isButtonCodePressed("joystick 0 button 2"));
    // The scripted 0.5 times the scale 2.0 gives 1.0.
    EXPECT_FLOAT_EQ(input->getAxis("app_test_throttle"), 1.0f);
    // The release is stamped 1.0 and already counts in the frame at t = 1.0.
    frames(1); // t = 1.0
    EXPECT_FALSE(input->isButtonCodePressed("joystick 1 button 2"));

    EXPECT_EQ(app->getNumJoysticks(), 0);
    app->setNumJoysticks(2);
    EXPECT_EQ(app->getNumJoysticks(), 2);
    app->resetJoystickMapping();
    EXPECT_EQ(app->getJoysticks().getJoystickNumber(0), 0);
}

TEST_F(JoystickTest, ScriptLinesThatDoNotParseAreRefusedWithTheirNumber)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x 0 button 1 down", "line 1"}, {"\n0 0 button 1 sideways", "line 2"},
        {"0 0 axis 1 2.0", "line 1"},    {"0 -1 axis 1 0", "line 1"},
        {"0 0 hat 1 0", "line 1"},       {"0 0 button 1 down extra", "line 1"},
    };
    for (const auto& [text, where] : cases)
    {
        SCOPED_TRACE(text);
        ScriptedJoystickSource source;
        std::string error;
        EXPECT_FALSE(source.loadText(text, error));
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
    ScriptedJoystickSource source;
    std::string error;
    EXPECT_FALSE(source.load("/nonexistent/joystick.txt", error));
}

TEST_F(JoystickTest, ConfigThreadHandsOutPressedDevicesOneAtATime)
{
    // The release between the presses must not be handed out: the thread expects two presses,
    // first device 3 and then device 1. Both times lie within the first 0.5 s frame.
    script("0 3 button 0 down\n0 3 button 0 up\n0.2 1 button 4 down\n");
    JoystickConfigThread thread;
    thread.setNumJoysticks(2);
    thread.start();
    EXPECT_TRUE(thread.getRunning());
    frames(1); // both presses arrive in this frame's poll

    auto waitFor = [&](auto condition)
    {
        // Polls up to 500 times at 2 ms, about a second at least, and checks once more at the end.
        for (int i = 0; i < 500 && !condition(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return condition();
    };
    ASSERT_TRUE(waitFor([&] { return thread.isDataReady(); }));
    EXPECT_EQ(thread.getData(), 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread.getData(), 3) << "the second press waits until the first is taken";
    // Marks the first press as taken, which lets the thread offer the next one.
    thread.resetDataReady();
    ASSERT_TRUE(waitFor([&] { return thread.isDataReady(); }));
    EXPECT_EQ(thread.getData(), 1);
    thread.resetDataReady();
    EXPECT_TRUE(waitFor([&] { return !thread.getRunning(); })) << "it ends after the expected presses";
    thread.stop();
}

} // namespace
