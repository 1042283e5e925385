// Reading vehicle-controls files: the inputs each button and axis defines, the controller ids and the
// application's joystick count.
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "logging/testing/LogCapture.h"
#include "platform/application/Application.h"
#include "plugin/vehicle_agent/VehicleAgentPlugin.h"
#include "xml_parser/XMLReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{
namespace
{

// Writes the text as a controls file in the working directory and reads it with the plug-in's handler.
bool readControls(VehicleAgentPlugin& plugin, const std::string& fileName, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is completely on
    // disk before the reader opens the file.
    std::ofstream(fileName) << text;
    xml_parser::XMLReader reader;
    reader.registerHandler(plugin.getXMLHandler());
    return reader.parse(fileName);
}

// Wraps elements in the two levels a controls file needs, so that the cases can show just the part
// that differs.
std::string controls(const std::string& ownship)
{
    return "<vehicleControls><ownship>" + ownship + "</ownship></vehicleControls>";
}

// The defaults describe an input whose element said nothing: no button text, no joystick, no axis,
// no dead zone, scale 1. A button entry therefore gives just pos, and an axis entry gives joyNum
// and axis and leaves pos empty.
struct Expected
{
    std::string name;
    std::string pos = "";
    int joyNum = -1;
    int axis = -1;
    float dead = 0.0f;
    float scale = 1.0f;
};

// One controls file with the controller ids and inputs it must yield; what labels the failures.
struct Case
{
    const char* what;
    std::string ownship;
    std::vector<unsigned int> ids;
    std::vector<Expected> inputs;
};

// The joystick count belongs to the process-wide application. SetUp gives it a base of 3, on which
// the expected sums rest, and TearDown discards the application so that one test's joysticks do
// not reach the next.
class Controls : public ::testing::Test
{
protected:
    void SetUp() override { application::Application::instance()->setNumJoysticks(3); }
    void TearDown() override { application::Application::kill(); }
};

// Input names are unique across the cases: the input store is process-wide and keeps first definitions.
TEST_F(Controls, EachFileDefinesItsInputsAndAddsItsJoysticksOnce)
{
    // An id counts once however many elements use it: the first case names controller 2 twice and
    // 5 once, giving ids 2 and 5 and a count of 3 + 2 = 5. In the previous-controller case p_third
    // takes 3 from p_second, and p_fourth still gets 3 although an axis stands between. p_codeless
    // has no button number, so its text stays empty, yet its controller 4 joins the ids.
    const std::vector<Case> cases{
        {"buttons only",
         controls(R"(<agent name="Dozer"/>
                     <button name="b_fire" controllerId="2" buttonId="4"/>
                     <button name="b_boost" controllerId="2" buttonId="5"/>
                     <button name="b_toggle" controllerId="5" buttonId="0"/>)"),
         {2, 5},
         {{"b_fire", "joystick 2 button 4"},
          {"b_boost", "joystick 2 button 5"},
          {"b_toggle", "joystick 5 button 0"}}},
        {"two axes on controller 0 and a button on 1",
         controls(R"(<axis name="x_left" controllerId="0" axisId="1"/>
                     <axis name="x_right" controllerId="0" axisId="3" factor="-0.5"/>
                     <button name="x_fire" controllerId="1" buttonId="2"/>)"),
         {0, 1},
         {{"x_left", "", 0, 1}, {"x_right", "", 0, 3, 0.0f, -0.5f}, {"x_fire", "joystick 1 button 2"}}},
        {"dead zone in percent",
         controls(R"(<axis name="d_arm" controllerId="1" axisId="2" deadZonePercentage="15" toggleButtonId="3"
                           degreesOrDistancePerSecond="30"/>)"),
         {1},
         {{"d_arm", "", 1, 2, 0.15f}}},
        {"a button takes the previous button's controller, and none before any",
         controls(R"(<button name="p_first" buttonId="7"/>
                     <button name="p_second" controllerId="3" buttonId="1"/>
                     <button name="p_third" buttonId="2"/>
                     <axis name="p_axis" axisId="0"/>
                     <button name="p_fourth" buttonId="3"/>
                     <button name="p_codeless" controllerId="4"/>)"),
         {3, 4},
         {{"p_first", "joystick button 7"},
          {"p_second", "joystick 3 button 1"},
          {"p_third", "joystick 3 button 2"},
          {"p_axis", "", -1, 0},
          {"p_fourth", "joystick 3 button 3"},
          {"p_codeless", ""}}},
        {"elements without a name define nothing and add no id",
         controls(R"(<axis controllerId="6" axisId="1"/>
                     <button controllerId="7" buttonId="1"/>
                     <axis name="n_kept" controllerId="2" axisId="4"/>)"),
         {2},
         {{"n_kept", "", 2, 4}}},
        {"a negative controller names no joystick",
         controls(R"(<axis name="m_axis" controllerId="-2" axisId="1"/>)"),
         {},
         {{"m_axis", "", -1, 1}}},
    };

    agent::Input* input = agent::Input::instance();
    application::Application* app = application::Application::instance();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new plug-in for every case starts with no ids and no joysticks of its own in the
        // count.
        VehicleAgentPlugin plugin;
        // The application is shared by the cases, so the joysticks added by the previous one are
        // wiped from the count before the next file is read.
        app->setNumJoysticks(3);
        ASSERT_TRUE(readControls(plugin, "controls.xml", c.ownship));
        EXPECT_EQ(plugin.getControllerIds(), c.ids);
        EXPECT_EQ(app->getNumJoysticks(), 3 + int(c.ids.size()));
        for (const Expected& e : c.inputs)
        {
            SCOPED_TRACE(e.name);
            // The input is read back from the process-wide store, not from the plug-in, as the
            // rest of the program would find it.
            const agent::VirtualInput& defined = input->getVirtualInput(e.name);
            EXPECT_EQ(defined.pos, e.pos);
            // Neither buttons nor axes from a controls file define a negative key.
            EXPECT_EQ(defined.neg, "");
            EXPECT_EQ(defined.joyNum, e.joyNum);
            EXPECT_EQ(defined.axis, e.axis);
            EXPECT_FLOAT_EQ(defined.dead, e.dead);
            EXPECT_FLOAT_EQ(defined.scale, e.scale);
        }
    }
}

TEST_F(Controls, TheAgentNameIsTheFirstOwnshipAgentsAndStaysWhenALaterFileNamesNone)
{
    VehicleAgentPlugin plugin;
    // The plug-in hands out its handler by a general type; the agent name needs the concrete one.
    auto* handler = static_cast<VehicleAgentXMLHandler*>(plugin.getXMLHandler());
    EXPECT_EQ(handler->getAgentName(), "");
    // Two agents in one file: the first name wins and "Tank" is ignored.
    ASSERT_TRUE(readControls(plugin, "named.xml", controls(R"(<agent name="Dozer"/><agent name="Tank"/>)")));
    EXPECT_EQ(handler->getAgentName(), "Dozer");
    // An agent element without a name must not blank the name already held.
    ASSERT_TRUE(readControls(plugin, "unnamed.xml", controls(R"(<agent/>)")));
    EXPECT_EQ(handler->getAgentName(), "Dozer");
}

TEST_F(Controls, ReadingAgainReplacesTheHandlersJoysticksInTheCount)
{
    VehicleAgentPlugin plugin;
    const std::string twoJoysticks = controls(R"(<axis name="r_left" controllerId="0" axisId="1"/>
                                                 <button name="r_fire" controllerId="1" buttonId="0"/>)");
    ASSERT_TRUE(readControls(plugin, "twice.xml", twoJoysticks));
    ASSERT_TRUE(readControls(plugin, "twice.xml", twoJoysticks));
    // The second reading takes back the two joysticks of the first before adding its own, so the
    // sum is 5 and not 7.
    EXPECT_EQ(application::Application::instance()->getNumJoysticks(), 3 + 2);

    ASSERT_TRUE(
        readControls(plugin, "one.xml", controls(R"(<button name="r_one" controllerId="4" buttonId="0"/>)")));
    // The ids are replaced, not merged: 0 and 1 from the earlier file are gone.
    EXPECT_EQ(plugin.getControllerIds(), (std::vector<unsigned int>{4}));
    EXPECT_EQ(application::Application::instance()->getNumJoysticks(), 3 + 1);

    // Another handler's joysticks add to this one's.
    VehicleAgentPlugin other;
    // The replacement is per handler. The new plug-in adds its two joysticks to the 4 already
    // counted, making 6, even though it reads a file the first plug-in had read before.
    ASSERT_TRUE(readControls(other, "other.xml", twoJoysticks));
    EXPECT_EQ(application::Application::instance()->getNumJoysticks(), 3 + 1 + 2);
}

TEST_F(Controls, AFileThatDoesNotParseAddsNothing)
{
    logging::testing::LogCapture log({"parser"}, logging::LEVEL_ERROR);
    VehicleAgentPlugin plugin;
    // The button element is complete and the error, a missing closing tag, comes after it. The
    // test thus shows that inputs, ids and joysticks take effect only when the whole file has
    // parsed.
    EXPECT_FALSE(readControls(plugin, "broken.xml",
                              "<vehicleControls><ownship><button name=\"z_broken\" controllerId=\"1\" "
                              "buttonId=\"0\"/></ownship>"));
    EXPECT_EQ(application::Application::instance()->getNumJoysticks(), 3);
    EXPECT_TRUE(plugin.getControllerIds().empty());
    // The store is searched by name because it also holds the inputs of other tests, so it cannot
    // be expected to be empty.
    const std::list<std::string> names = agent::Input::instance()->getVirtualInputNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "z_broken"), 0);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "broken.xml"));
}

TEST_F(Controls, ANumberThatDoesNotParseIsNotFoundWithAWarning)
{
    logging::testing::LogCapture log({"parser"}, logging::LEVEL_WARN);
    VehicleAgentPlugin plugin;
    // Three of the four numbers are words. The axis is still defined, with its good axisId of 2,
    // and the other values fall back to their defaults.
    ASSERT_TRUE(
        readControls(plugin, "words.xml",
                     controls(R"(<axis name="w_axis" controllerId="one" axisId="2" deadZonePercentage="x"
                                               factor="big"/>)")));
    const agent::VirtualInput& axis = agent::Input::instance()->getVirtualInput("w_axis");
    EXPECT_EQ(axis.joyNum, -1);
    EXPECT_EQ(axis.axis, 2);
    EXPECT_FLOAT_EQ(axis.dead, 0.0f);
    EXPECT_FLOAT_EQ(axis.scale, 1.0f);
    EXPECT_TRUE(plugin.getControllerIds().empty());
    // One warning for each of controllerId, deadZonePercentage and factor.
    EXPECT_EQ(log.entriesOn("parser", logging::LEVEL_WARN).size(), 3u);
}

TEST_F(Controls, AButtonInputReadsOneWhileItsJoystickButtonIsHeld)
{
    VehicleAgentPlugin plugin;
    ASSERT_TRUE(readControls(plugin, "held.xml",
                             controls(R"(<button name="h_fire" controllerId="1" buttonId="3"/>)")));
    agent::Input* input = agent::Input::instance();
    EXPECT_EQ(input->getAxis("h_fire"), 0.0f);
    // The arguments are joystick and button, matching the text "joystick 1 button 3" that the file
    // defined for h_fire.
    input->pressJoystickButton(1, 3);
    EXPECT_EQ(input->getAxis("h_fire"), 1.0f);
    EXPECT_TRUE(input->isButtonPressed("h_fire"));
    // Button 3 goes down on joystick 0 before it is let go on joystick 1, so at the next check
    // that number is held, but on the wrong joystick.
    input->pressJoystickButton(0, 3);
    input->releaseJoystickButton(1, 3);
    EXPECT_EQ(input->getAxis("h_fire"), 0.0f) << "another joystick's button of that number does nothing";
    // The input state is process-wide: the last button is released and the state updated so that
    // nothing stays pressed for later tests.
    input->releaseJoystickButton(0, 3);
    input->update();
}

// This program loads no terrain, so there is no physics world to build in.
TEST_F(Controls, WithoutAPhysicsWorldNothingIsBuilt)
{
    logging::testing::LogCapture log({"vehicle.agent"}, logging::LEVEL_ERROR);
    VehicleAgentPlugin plugin;
    ASSERT_TRUE(readControls(plugin, "excavator.xml", controls(R"(<agent name="Excavator"/>)")));
    // Reading the file just records the agent name; the build is attempted here, after parsing,
    // and must give up with an error that names the vehicle.
    plugin.postXMLParse();
    EXPECT_EQ(plugin.getVehicleAgent(), nullptr);
    EXPECT_TRUE(application::Application::instance()->getAgentNode()->getChildren().empty());
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "Excavator is not built"));
}

} // namespace
} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
