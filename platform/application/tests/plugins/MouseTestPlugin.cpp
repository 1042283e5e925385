// Test plug-in "mouse": frame hooks and mouse events (declared as a mouse-handler plug-in).
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/application/tests/plugins/TestJournal.h"

#include <QObject>

using namespace quorvis::application;

// Journals its construction and its frame hooks so that tests can check loading and call order.
// Its metadata names only the mouse-handler id, yet Q_INTERFACES lists both roles, which lets the
// core find the frame hooks as well.
class MouseTestPlugin : public QObject, public plugin::FrameUpdatePlugin, public plugin::MouseHandlerPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::application::plugin::MouseHandlerPlugin")
    Q_INTERFACES(
        quorvis::application::plugin::FrameUpdatePlugin quorvis::application::plugin::MouseHandlerPlugin)

public:
    MouseTestPlugin() { test::journal().push_back("mouse:constructed"); }

    void frameUpdate() override { test::journal().push_back("mouse:frameUpdate"); }
    void postFrameUpdate() override { test::journal().push_back("mouse:postFrameUpdate"); }
    // The mouse handlers write nothing, so mouse events leave the journal sequence that the tests
    // compare unchanged.
    void handleMouseMoveEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMousePressEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMouseReleaseEvent(QMouseEvent*, QGraphicsScene*) override {}
    void handleMouseWheelEvent(QWheelEvent*, QGraphicsScene*) override {}
};

#include "MouseTestPlugin.moc"
