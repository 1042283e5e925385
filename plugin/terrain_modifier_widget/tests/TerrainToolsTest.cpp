// Terrain tools on the shell's interaction tool bar: the dig action and HUD label they set, the other
// actions and docks, the wheel, and the parameter panel's edits of the dig terrain modifier.
#include "platform/application/Application.h"
#include "plugin/terrain_modifier_widget/TerrainModifierWidgetPlugin.h"
#include "plugin/testing/ShellFixture.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/TerrainManager.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QSlider>
#include <QWheelEvent>

using namespace quorvis;
using plugin::terrain_modifier_widget::TerrainModifierWidgetPlugin;

namespace
{

// The tools live for the whole suite, so their transforms carry over from test to test and heights
// are compared with a start value, not with zero.
class TerrainToolsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        application::Application::instance();
        terrain::TerrainManager::instance();
        // callback() is used without a null check in the tests, so the dig callback has to be made
        // here.
        application::Application::instance()->createDigUpdateCallback();
        // toolAction(n) reads actions[n - 1] and joystickAction() reads actions[3], so this order
        // has to stay. The joystick is also expected as the last loaded plug-in.
        actions =
            plugin::testing::loadTools({"libterrain_test_tool_1.so", "libterrain_test_tool_2.so",
                                        "libterrain_test_tool_3.so", "libquorvis_joystick_widget_plugin.so"});
    }
    void SetUp() override
    {
        for (QAction* action : actions)
            ASSERT_NE(action, nullptr);
        // Uses trigger() and not setChecked(), because only triggered reaches the tools' slot,
        // which resets the callback, the label and the current tool.
        for (QAction* action : actions)
            if (action->isChecked())
                action->trigger();
    }

    // Looks a tool up by its text, "Tool 1" to "Tool 3", and gives null when no plug-in has it.
    static TerrainModifierWidgetPlugin* tool(int action)
    {
        const QString text = QString("Tool %1").arg(action);
        for (widget::plugin::WidgetPlugin* plugin :
             plugin::testing::testShell().getWidgetPluginLoader().getPlugins())
            if (plugin->getText() == text)
                return dynamic_cast<TerrainModifierWidgetPlugin*>(plugin);
        return nullptr;
    }
    static QAction* toolAction(int action) { return actions[action - 1]; }
    static QAction* joystickAction() { return actions[3]; }
    static terrain::DigUpdateCallback* callback()
    {
        return application::Application::instance()->getDigUpdateCallback();
    }
    static int labelState()
    {
        return application::Application::instance()->getDigActionLabel()->getEnumState();
    }
    static void wheel(TerrainModifierWidgetPlugin* plugin, int delta)
    {
        // The turn is passed as the angle delta's y, the only part of the event the handler reads.
        // It does not use the scene, so null will do below.
        QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        plugin->handleMouseWheelEvent(&event, nullptr);
    }
    // Row 2, column 3 of the matrix holds the z translation.
    static double toolHeight(int action) { return tool(action)->getToolTransform()(2, 3); }

    static inline std::vector<QAction*> actions;
};

TEST_F(TerrainToolsTest, ChoosingAToolSetsTheDigActionAndTheLabel)
{
    // The tool number is also the state expected on the label. Only tool 2 expects SHOW_MODIFIER,
    // which the plug-in sets for a tool whose action is PUSH_DOWN.
    const struct
    {
        int tool;
        terrain::DigUpdateCallback::ACTION callbackAction;
    } cases[] = {{2, terrain::DigUpdateCallback::SHOW_MODIFIER},
                 {1, terrain::DigUpdateCallback::NONE},
                 {3, terrain::DigUpdateCallback::NONE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tool);
        // Starts from an action that none of the cases expects, so a callback left untouched would
        // fail the check, even where NONE is expected.
        callback()->enable(terrain::DigUpdateCallback::POUR);
        toolAction(c.tool)->trigger();
        ASSERT_TRUE(toolAction(c.tool)->isChecked());
        EXPECT_EQ(callback()->getAction(), c.callbackAction);
        EXPECT_EQ(labelState(), c.tool);
        EXPECT_EQ(tool(c.tool)->getCurrentTool(), QString("Tool %1").arg(c.tool));
        EXPECT_EQ(tool(1)->getCurrentTool(), tool(c.tool)->getCurrentTool())
            << "every tool tracks the same one";

        // A second trigger unchecks the same action, which must reset the callback, the label and
        // the current tool.
        toolAction(c.tool)->trigger();
        EXPECT_EQ(callback()->getAction(), terrain::DigUpdateCallback::NONE);
        EXPECT_EQ(labelState(), 0);
        EXPECT_TRUE(tool(c.tool)->getCurrentTool().isEmpty());
    }
}

// Goes from the joystick to tool 1 and on to tool 3, so both a docked panel's action and another
// tool's action get unchecked by a later choice.
TEST_F(TerrainToolsTest, ChoosingAToolUnchecksEveryOtherActionAndHidesItsDock)
{
    joystickAction()->trigger();
    widget::plugin::WidgetPlugin* joystick =
        plugin::testing::testShell().getWidgetPluginLoader().getPlugins().back();
    auto* dock = qobject_cast<QDockWidget*>(joystick->getWidget()->parentWidget());
    ASSERT_NE(dock, nullptr) << "the joystick panel is in its dock";
    EXPECT_FALSE(dock->isHidden());
    toolAction(1)->trigger();
    toolAction(3)->trigger();
    EXPECT_FALSE(joystickAction()->isChecked());
    EXPECT_TRUE(dock->isHidden());
    EXPECT_FALSE(toolAction(1)->isChecked());
    EXPECT_TRUE(toolAction(3)->isChecked());
    // The label has to end on the tool chosen last, not on the 0 that switching a tool off writes.
    EXPECT_EQ(labelState(), 3);
}

TEST_F(TerrainToolsTest, WheelMovesTheActiveToolOnly)
{
    toolAction(2)->trigger();
    const double start = toolHeight(2);
    // Read after the tool is chosen, because choosing it already calls onAnySliderChanged once.
    const int calls = tool(2)->getWidget()->property("sliderCalls").toInt();
    wheel(tool(2), -120);
    EXPECT_DOUBLE_EQ(toolHeight(2) - start, double(0.1f)) << "a turn towards the user raises it by 0.1f";
    wheel(tool(2), 120);
    EXPECT_DOUBLE_EQ(toolHeight(2), start);
    // One call for each of the two turns, although together they bring the tool back to its start.
    EXPECT_EQ(tool(2)->getWidget()->property("sliderCalls").toInt(), calls + 2);
    wheel(tool(2), 0);
    EXPECT_EQ(tool(2)->getWidget()->property("sliderCalls").toInt(), calls + 2) << "delta 0 changes nothing";
    EXPECT_DOUBLE_EQ(toolHeight(2), start);

    const double other = toolHeight(1);
    // Tool 1 receives the event but has "Tool 2" as its current tool, so its transform must stay
    // exactly the same.
    wheel(tool(1), -120);
    EXPECT_EQ(toolHeight(1), other) << "not the current tool";
    toolAction(2)->trigger();
    wheel(tool(2), -120);
    EXPECT_DOUBLE_EQ(toolHeight(2), start) << "no current tool after unchecking";
}

// Uses tool 1's panel without choosing the tool: the panel writes to the modifier whether or not
// its tool is active.
TEST_F(TerrainToolsTest, ParameterPanelEditsTheDigTerrainModifier)
{
    QWidget* panel = tool(1)->getWidget();
    auto* slider = panel->findChild<QSlider*>("compactionSlider");
    auto* label = panel->findChild<QLabel*>("compactionLabel");
    auto* remove = panel->findChild<QCheckBox*>("removeTerrainCheckBox");
    ASSERT_TRUE(slider && label && remove);
    EXPECT_EQ(label->text(), "Compaction: 0");
    slider->setValue(37);
    EXPECT_EQ(label->text(), "Compaction: 0.37");
    // An exact comparison works here: 37 and 100 are exact floats, and their correctly rounded
    // quotient is the float that 0.37f denotes.
    EXPECT_EQ(callback()->getDigTerrainModifier().getCompactionPercentage(), 0.37f);
    slider->setValue(100);
    EXPECT_EQ(label->text(), "Compaction: 1");

    remove->setChecked(true);
    EXPECT_TRUE(callback()->getDigTerrainModifier().getRemoveTerrain());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    // Unchecking must both clear the flag in the modifier and make the slider usable again.
    remove->setChecked(false);
    EXPECT_FALSE(callback()->getDigTerrainModifier().getRemoveTerrain());
    EXPECT_TRUE(slider->isEnabled());
}

} // namespace
