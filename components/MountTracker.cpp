/*
 * Configures tracking once at construction, then screens events in handle() so that those already
 * handled do not reach the library's orbit controls.
 */
#include "components/MountTracker.h"

namespace quorvis
{
namespace components
{

MountTracker::MountTracker(osg::Node* mount, TrackerMode mode)
{
    setAllowThrow(false);
    setTrackNode(mount);
    setTrackerMode(mode);
}

bool MountTracker::handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us)
{
    if (ea.getHandled())
        return false;
    return osgGA::NodeTrackerManipulator::handle(ea, us);
}

} // namespace components
} // namespace quorvis
