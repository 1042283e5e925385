// The node-tracker manipulator both camera components put into the view: it follows a mount node.
#pragma once

#include <osg/Node>
#include <osg/ref_ptr>
#include <osgGA/NodeTrackerManipulator>

namespace quorvis
{
namespace components
{

// A node-tracker manipulator with the library's defaults that leaves alone every event another handler has
// already handled (OSG 3.6 has no mask of such event types; this stands for one with all bits set) and never
// throws.
class MountTracker : public osgGA::NodeTrackerManipulator
{
public:
    // Tracks `mount` in `mode`. The manipulator keeps the parent path the mount has now, so the components
    // call setTrackNode again whenever they take the view: agent XML attaches a child agent's components
    // before the child joins its parent.
    MountTracker(osg::Node* mount, TrackerMode mode);

    bool handle(const osgGA::GUIEventAdapter& ea, osgGA::GUIActionAdapter& us) override;

protected:
    ~MountTracker() override = default;
};

} // namespace components
} // namespace quorvis
