// Mouse events of the 3D view become the dig callback's action and cursor position.
#pragma once

#include "terrain/DigUpdateCallback.h"

#include <osgGA/GUIEventHandler>

namespace osgViewer
{
class View;
}

namespace quorvis
{
namespace terrain
{

/// Never consumes an event. Messages go to "terrain.pickhandler". Main thread only.
class PickHandler : public osgGA::GUIEventHandler
{
public:
    /// The callback is not owned and must outlive the handler.
    explicit PickHandler(DigUpdateCallback* digUpdateCallback);
    PickHandler(const PickHandler& other);

    /// While a button is held the callback takes this handler's action; on release it shows the modifier
    /// (action PUSH_DOWN) or stops; press, drag and move keep its cursor position. Always false.
    bool handle(const osgGA::GUIEventAdapter& event, osgGA::GUIActionAdapter& actions) override;
    using osgGA::GUIEventHandler::handle;
    /// Pushes every height page under the event's position down by 0.2 m at the hit.
    virtual void pick(osgViewer::View* view, const osgGA::GUIEventAdapter& event);

    void enableAction(DigUpdateCallback::ACTION value) { action = value; }
    DigUpdateCallback::ACTION getAction() const { return action; }
    void lock() { locked = true; }
    void unlock() { locked = false; }

private:
    DigUpdateCallback* digUpdateCallback;
    bool locked = false;
    DigUpdateCallback::ACTION action = DigUpdateCallback::NONE;
};

} // namespace terrain
} // namespace quorvis
