// A terrain tool of the dig action TOOL_ACTION, named "Tool <action>", for the tool-bar tests.
#include "plugin/terrain_modifier_widget/TerrainModifierWidgetPlugin.h"

#include <QVBoxLayout>

using namespace quorvis;

class TestTerrainTool : public plugin::terrain_modifier_widget::TerrainModifierWidgetPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::widget::plugin::WidgetPlugin")
    Q_INTERFACES(quorvis::widget::plugin::WidgetPlugin quorvis::application::plugin::MouseHandlerPlugin)

public:
    TestTerrainTool()
        : TerrainModifierWidgetPlugin(QString("Tool %1").arg(TOOL_ACTION), QIcon(),
                                      terrain::DigUpdateCallback::ACTION(TOOL_ACTION))
    {
        addTerrainModifierWidget(new QVBoxLayout(getWidget()));
    }

protected:
    // Counts its calls in the panel's property "sliderCalls", for the tests to read.
    void onAnySliderChanged(int) override
    {
        getWidget()->setProperty("sliderCalls", getWidget()->property("sliderCalls").toInt() + 1);
    }
};

#include "TestTerrainTool.moc"
