// Named inputs: button edges, axis edges, virtual-input resolution, the enabled gate and the dump line.
#include "agent/Input.h"
#include "agent/tests/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace quorvis::agent;
using quorvis::agent::test::LogCapture;
using quorvis::logging::LEVEL_INFO;

namespace
{

// The singleton lives for the process, so every test uses codes and names of its own.
class InputTest : public ::testing::Test
{
protected:
    void SetUp() override { input->setEnabled(true); }
    void TearDown() override
    {
        // Enabling comes first so that a test which ended with input disabled does not pass that
        // on. The update then drops the button edges of the last frame, though a button still held
        // stays held, so tests release what they press.
        input->setEnabled(true);
        input->update();
    }

    struct Flags
    {
        bool was, released, is;
    };
    // Reads the three states of a code together. The initializer below fills Flags by position, so
    // its order must follow the order of the members.
    Flags flags(const std::string& code) const
    {
        return {input->wasButtonCodePressed(code), input->wasButtonCodeReleased(code),
                input->isButtonCodePressed(code)};
    }

    VirtualInput axisInput(const std::string& name, int joystick, int axis, float dead, float scale,
                           const std::string& pos, const std::string& neg)
    {
        // Members not set here keep their defaults.
        VirtualInput vi;
        vi.name = name;
        vi.joyNum = joystick;
        vi.axis = axis;
        vi.dead = dead;
        vi.scale = scale;
        vi.pos = pos;
        vi.neg = neg;
        return vi;
    }

    Input* input = Input::instance();
};

TEST_F(InputTest, ButtonEdgesFollowStateChangesAndLastOneFrame)
{
    LogCapture log;
    // The edge is visible as soon as the button is pressed and lasts until the next update; the
    // held state stays until the release.
    input->pressButton("a");
    EXPECT_TRUE(flags("a").was);
    EXPECT_TRUE(flags("a").is);
    input->pressButton("a"); // held already: no new edge after update
    input->update();
    EXPECT_FALSE(flags("a").was);
    EXPECT_TRUE(flags("a").is);
    input->releaseButton("a");
    EXPECT_TRUE(flags("a").released);
    EXPECT_FALSE(flags("a").is);
    input->update();
    input->releaseButton("a"); // not held: no edge
    EXPECT_FALSE(flags("a").released);

    const auto infos = log.messages("input", LEVEL_INFO);
    // Only the first and last messages are pinned, which leaves open whether the repeated press
    // and the idle release are logged as well. The size check guards the two element accesses.
    ASSERT_GE(infos.size(), 2u);
    EXPECT_EQ(infos[0], "Press \"a\"");
    EXPECT_EQ(infos.back(), "Release \"a\"");
}

TEST_F(InputTest, AxisEdgesUseTheStrictThreshold)
{
    struct Case
    {
        float from, to;
        bool pressEdge, releaseEdge;
    };
    // The limit is 0.11 on the absolute value, and 0.11 itself still counts as rest: 0 to 0.11
    // gives no edge, 0.11 to 0.1101 gives a press, and 0.5 to 0.11 gives a release. Going from 0.5
    // to -0.5 stays beyond the limit on both sides, so the change of sign is no edge.
    const Case cases[] = {
        {0.05f, 0.2f, true, false},  {0.5f, 0.11f, false, true},   {0.0f, 0.11f, false, false},
        {0.5f, -0.5f, false, false}, {-0.05f, -0.3f, true, false}, {0.11f, 0.1101f, true, false},
    };
    // Every case moves to an axis not used before, so its edges cannot come from the previous
    // case.
    int axis = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        input->setJoystickAxisValue(7, axis, c.from);
        // Moving to the start value may itself raise an edge, as 0.5 does. This update clears it,
        // leaving only the second move to be judged.
        input->update();
        input->setJoystickAxisValue(7, axis, c.to);
        const InputStatus& status = input->getJoystickAxis(7, axis);
        EXPECT_EQ(status.wasPressed, c.pressEdge);
        EXPECT_EQ(status.wasReleased, c.releaseEdge);
        // Axes report edges and a value but do not set isPressed, even at 0.5.
        EXPECT_FALSE(status.isPressed);
        EXPECT_FLOAT_EQ(status.value, c.to);
        ++axis;
    }
    input->update();
    EXPECT_FLOAT_EQ(input->getJoystickAxis(7, 0).value, 0.2f) << "update keeps axis values";
    EXPECT_FLOAT_EQ(input->getJoystickAxis(7, 99).value, 0.0f) << "an unseen axis is at rest";
}

TEST_F(InputTest, VirtualInputResolution)
{
    input->addVirtualInput(axisInput("throttle", 1, 2, 0.2f, 2.0f, "w", "s"));
    // With no axis given, this input can be driven by its two codes only.
    VirtualInput buttonsOnly;
    buttonsOnly.name = "steer";
    buttonsOnly.pos = "d";
    buttonsOnly.neg = "throttle"; // a code that is itself a virtual input resolves through it
    buttonsOnly.scale = 5.0f;
    input->addVirtualInput(buttonsOnly);

    struct Case
    {
        float axisValue;
        const char* held;
        float throttle;
        bool throttlePressed;
    };
    // An axis beyond its dead zone of 0.2 wins over the buttons: -0.5 times the scale 2 gives -1
    // even while "w" is held. Inside the zone the buttons decide, so 0.15 with "w" gives 1. The
    // zone's edge is excluded and nothing is subtracted past it: 0.2 gives 0, but 0.2001 gives
    // 0.4002. A press needs "w" or an axis on the positive side, which is why -0.5 alone is not
    // pressed and -0.5 with "w" is.
    const Case cases[] = {
        {0.15f, "", 0.0f, false},  {0.15f, "w", 1.0f, true},     {0.15f, "s", -1.0f, false},
        {-0.5f, "", -1.0f, false}, {-0.5f, "w", -1.0f, true},    {0.5f, "", 1.0f, true},
        {0.2f, "", 0.0f, false},   {0.2001f, "", 0.4002f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "axis " << c.axisValue << " held '" << c.held << "'");
        input->setJoystickAxisValue(1, 2, c.axisValue);
        if (*c.held)
            input->pressButton(c.held);
        EXPECT_NEAR(input->getAxis("throttle"), c.throttle, 1e-6);
        EXPECT_EQ(input->isButtonPressed("throttle"), c.throttlePressed);
        // The button must be up again before the next row, or its held state would carry over.
        if (*c.held)
            input->releaseButton(c.held);
    }

    // The axis goes back to rest so that "throttle", which "steer" uses as its negative code, now
    // depends on "w" alone.
    input->setJoystickAxisValue(1, 2, 0.0f);
    input->pressButton("d");
    EXPECT_FLOAT_EQ(input->getAxis("steer"), 1.0f) << "buttons give exactly one whatever the scale";
    input->releaseButton("d");
    input->pressButton("w");
    // Holding "w" makes "throttle" pressed, which counts as the negative code of "steer" and gives
    // -1.
    EXPECT_FLOAT_EQ(input->getAxis("steer"), -1.0f);
    EXPECT_FALSE(input->isButtonPressed("steer")) << "the negative code plays no part in presses";
    input->releaseButton("w");

    EXPECT_TRUE(input->isAxis("throttle"));
    EXPECT_FALSE(input->isAxis("steer"));
    EXPECT_FLOAT_EQ(input->getAxis("no such action"), 0.0f);
}

TEST_F(InputTest, FirstDefinitionWinsAndUnknownNamesGetDefaults)
{
    LogCapture log;
    VirtualInput first;
    first.name = "fire";
    first.pos = "f";
    first.dead = 0.25f;
    input->addVirtualInput(first);
    VirtualInput second = first;
    second.pos = "g";
    // Adding a name twice is no error: the new definition is logged with its own pos "g", but the
    // stored one keeps "f".
    input->addVirtualInput(second);

    EXPECT_EQ(input->getVirtualInput("fire").pos, "f");
    const auto infos = log.messages("input", LEVEL_INFO);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1],
              "Adding virtual input fire\n  axis   -1\n  joyNum -1\n  pos    g\n  neg    \n  dead   0.25");

    // An unknown name gives a usable default entry instead of a failure. Its empty name tells it
    // apart from a defined input.
    VirtualInput& fresh = input->getVirtualInput("brand new");
    EXPECT_TRUE(fresh.name.empty());
    EXPECT_FALSE(input->isAxis("brand new"));
    EXPECT_FLOAT_EQ(input->getAxis("brand new"), 0.0f);
    const auto names = input->getVirtualInputNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST_F(InputTest, CodesAreFormattedAsDocumented)
{
    // A joystick number of -1 leaves the number out of the code, while 0 is a real joystick and is
    // written.
    EXPECT_EQ(input->createJoystickCode(-1, 3), "joystick button 3");
    EXPECT_EQ(input->createJoystickCode(0, 3), "joystick 0 button 3");
    EXPECT_EQ(input->createMouseCode(4), "mouse 4");
    input->pressJoystickButton(2, 5);
    input->pressMouseButton(4);
    EXPECT_TRUE(input->isButtonCodePressed("joystick 2 button 5"));
    // A name that is no virtual input is taken as a button code, so raw codes work here too.
    EXPECT_TRUE(input->isButtonPressed("mouse 4"));
    input->releaseJoystickButton(2, 5);
    input->releaseMouseButton(4);
    EXPECT_TRUE(input->wasButtonCodeReleased("mouse 4"));
    EXPECT_FALSE(input->isButtonCodePressed(""));
}

TEST_F(InputTest, DisabledInputAnswersRestButStillRecordsAxesAndPointer)
{
    input->addVirtualInput(axisInput("gated", 3, 0, 0.1f, 1.0f, "k", ""));
    // The press and the scroll are recorded before input is disabled, so the resting answers below
    // come from the gate and not from missing state.
    input->pressButton("k");
    input->updateMouseScrollDelta(3);
    input->setEnabled(false);

    EXPECT_FALSE(input->isButtonPressed("k"));
    EXPECT_FALSE(input->isButtonCodePressed("k"));
    EXPECT_FALSE(input->wasButtonPressed("k"));
    EXPECT_FALSE(input->isMouseScrolling());
    EXPECT_FLOAT_EQ(input->getAxis("gated"), 0.0f);

    input->releaseButton("k"); // ignored: stays held
    input->pressButton("m");   // ignored: never recorded
    input->setJoystickAxisValue(3, 0, 0.7f);
    input->setMouse(12, -4);
    input->setEnabled(true);

    // Disabling hides the held state without clearing it, so "k" is down again once input is
    // enabled.
    EXPECT_TRUE(input->isButtonCodePressed("k"));
    EXPECT_FALSE(input->isButtonCodePressed("m"));
    input->releaseButton("m");
    EXPECT_FALSE(input->wasButtonCodeReleased("m")) << "released after enabling without a press: no edge";
    // The value set while disabled was stored. It lies beyond the dead zone of 0.1, so it wins
    // over the held "k", which would have given 1.
    EXPECT_FLOAT_EQ(input->getAxis("gated"), 0.7f);
    int x = 0, y = 0;
    input->getMouse(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -4);
    EXPECT_TRUE(input->isMouseScrolling());
    double delta = 0;
    input->getMouseScrollDelta(delta);
    EXPECT_DOUBLE_EQ(delta, 3.0);
    // Scrolling has no end of its own here: the delta stays until a zero is reported.
    input->updateMouseScrollDelta(0);
    EXPECT_FALSE(input->isMouseScrolling());
    input->releaseButton("k");
}

TEST_F(InputTest, DumpInfoListsActionsActiveButtonsAndAxes)
{
    // The singleton carries other tests' state too, so look for this test's own entries.
    input->pressButton("zz dump");
    input->setJoystickAxisValue(42, 1, 0.5f);
    std::ostringstream os;
    input->dumpInfo(os);
    const std::string line = os.str();
    // An active button is listed with its code and the states that are set. Both appear here
    // because no update has run since the press.
    EXPECT_NE(line.find(",zz dump  wasPressed isPressed"), std::string::npos) << line;
    EXPECT_NE(line.find(", joy 42:1  0.5 wasPressed"), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Button and axis go back to rest because the next test sees the same singleton.
    input->releaseButton("zz dump");
    input->setJoystickAxisValue(42, 1, 0.0f);
}

} // namespace
