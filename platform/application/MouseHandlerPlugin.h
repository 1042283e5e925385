// Plug-in role: the 3D view's mouse events, as Qt delivers them to the shell.
#pragma once

#include <QtPlugin>

class QGraphicsScene;
class QMouseEvent;
class QWheelEvent;

namespace quorvis
{
namespace application
{
namespace plugin
{

// Main thread. Events are the view's (window pixels, y down); the scene is the view's scene.
class MouseHandlerPlugin
{
public:
    virtual ~MouseHandlerPlugin() = default;
    virtual void handleMouseMoveEvent(QMouseEvent* event, QGraphicsScene* scene) = 0;
    virtual void handleMousePressEvent(QMouseEvent* event, QGraphicsScene* scene) = 0;
    virtual void handleMouseReleaseEvent(QMouseEvent* event, QGraphicsScene* scene) = 0;
    virtual void handleMouseWheelEvent(QWheelEvent* event, QGraphicsScene* scene) = 0;
};

} // namespace plugin
} // namespace application
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::application::plugin::MouseHandlerPlugin,
                    "quorvis::application::plugin::MouseHandlerPlugin")
