// Test widget plug-in: a panel that is also a frame-update and a mouse-handler plug-in.
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/widget/WidgetPlugin.h"

#include <QObject>

using namespace quorvis;

// QObject comes first among the bases, as moc requires. The IID must equal the one declared for
// WidgetPlugin, or the loader skips the library, and Q_INTERFACES must name each role for the
// loader's casts to find it.
class TestWidgetPlugin : public QObject,
                         public widget::plugin::WidgetPlugin,
                         public application::plugin::FrameUpdatePlugin,
                         public application::plugin::MouseHandlerPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::widget::plugin::WidgetPlugin")
    Q_INTERFACES(quorvis::widget::plugin::WidgetPlugin quorvis::application::plugin::FrameUpdatePlugin
                     quorvis::application::plugin::MouseHandlerPlugin)

public:
    // The loader test looks for this text to show that the constructor ran.
    TestWidgetPlugin() : WidgetPlugin("Test Panel", QIcon()) {}
    // The handlers do nothing: the loader test checks that the roles are registered, not what they
    // do with events.
    void frameUpdate() override {}
    void postFrameUpdate() override {}
    void handleMouseMoveEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMousePressEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMouseReleaseEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMouseWheelEvent(QWheelEvent*, QGraphicsScene*) override {}
};

#include "TestWidgetPlugin.moc"
