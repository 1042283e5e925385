// Test widget plug-in: a panel named by PANEL_TEXT that counts its initialize calls on the panel.
#include "platform/widget/WidgetPlugin.h"

#include <QObject>
#include <QVariant>

// Each of the three modules builds this class: kept local so that none binds to another's constructor.
namespace
{
class TestPanelPlugin : public QObject, public quorvis::widget::plugin::WidgetPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::widget::plugin::WidgetPlugin")
    Q_INTERFACES(quorvis::widget::plugin::WidgetPlugin)

public:
    TestPanelPlugin() : WidgetPlugin(QStringLiteral(PANEL_TEXT), QIcon()) {}
    void initialize() override
    {
        getWidget()->setProperty("initializeCalls", getWidget()->property("initializeCalls").toInt() + 1);
    }
};
} // namespace

#include "TestPanelPlugin.moc"
