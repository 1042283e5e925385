/*
 * Turns mouse events into settings of the dig callback, which handle gives a location and a mode.
 * It answers false in each case, so other handlers still receive the event. pick is a separate
 * step that pushes the height pages under the cursor directly.
 */
#include "terrain/PickHandler.h"

#include "logging/Logger.h"
#include "terrain/OsgHeightMap.h"

#include <osgViewer/View>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(pickCategory, "terrain.pickhandler");

namespace
{
constexpr float PICK_PUSH = -0.2f;
}

PickHandler::PickHandler(DigUpdateCallback* digUpdateCallback) : digUpdateCallback(digUpdateCallback) {}

PickHandler::PickHandler(const PickHandler& other)
    : osg::Object(other), osg::Callback(other), osgGA::GUIEventHandler(other),
      digUpdateCallback(other.digUpdateCallback), locked(other.locked), action(other.action)
{
}

bool PickHandler::handle(const osgGA::GUIEventAdapter& event, osgGA::GUIActionAdapter&)
{
    if (locked)
        return false;
    QUORVIS_LOG(pickCategory, LEVEL_DEBUG, "PickHandler::handle action " << action);
    if (action == DigUpdateCallback::NONE)
        return false;
    switch (event.getEventType())
    {
    case osgGA::GUIEventAdapter::PUSH:
        QUORVIS_LOG(pickCategory, LEVEL_DEBUG, "Push event with action " << action);
        // The location is set before enabling, so the callback does not start at an old one.
        digUpdateCallback->setLocation(gmtl::Vec2f(event.getX(), event.getY()));
        digUpdateCallback->enable(action);
        break;
    case osgGA::GUIEventAdapter::RELEASE:
        // Ending a push-down goes back to showing the modifier; the other actions switch off.
        digUpdateCallback->enable(action == DigUpdateCallback::PUSH_DOWN ? DigUpdateCallback::SHOW_MODIFIER
                                                                         : DigUpdateCallback::NONE);
        break;
    // MOVE comes with no button held, so the location stays current between presses.
    case osgGA::GUIEventAdapter::DRAG:
    case osgGA::GUIEventAdapter::MOVE:
        digUpdateCallback->setLocation(gmtl::Vec2f(event.getX(), event.getY()));
        break;
    default:
        break;
    }
    return false;
}

void PickHandler::pick(osgViewer::View* view, const osgGA::GUIEventAdapter& event)
{
    osgUtil::LineSegmentIntersector::Intersections hits;
    if (!view->computeIntersections(event.getX(), event.getY(), hits, 0xFFFFFFFF))
        return;
    // Hits behind the nearest one count too, so several pages along the ray can be pushed.
    for (const osgUtil::LineSegmentIntersector::Intersection& hit : hits)
    {
        if (!hit.drawable)
            continue;
        for (unsigned i = 0; i < hit.drawable->getNumParents(); ++i)
            if (auto* page = dynamic_cast<OsgHeightMap*>(hit.drawable->getParent(i)))
            {
                const osg::Vec3 local = hit.getLocalIntersectPoint();
                page->push(gmtl::Vec3f(local.x(), local.y(), local.z()), PICK_PUSH);
                // Leaves the parent loop, so one hit pushes at most one page.
                break;
            }
    }
}

} // namespace terrain
} // namespace quorvis
