// What the translate and rotate modes share: three gizmo parts on "EditAgent", the target, and the start
// and end of a drag on a part.
#pragma once

#include "agent/Component.h"
#include "plugin/dynamics_scene/EditGizmo.h"
#include "plugin/dynamics_scene/EditModeInterface.h"

#include <osg/Geode>
#include <osg/ref_ptr>
#include <osgManipulator/Projector>

#include <array>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class EditModeComponent : public agent::Component, public EditModeInterface
{
public:
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // With a target: takes the camera, keeps the target's body awake, takes the axis of the clicked part
    // and starts the drag.
    void mousePress() override;
    // Gives the camera back; "mouse 4" deselects the target.
    void mouseRelease() override;

    void setTarget(agent::AgentNode* newTarget) override;
    agent::AgentNode* getTarget() override { return target; }

    const std::array<osg::ref_ptr<osg::Geode>, 3>& getParts() const { return parts; }

protected:
    // What a mode notes when a drag on the part of `axis` begins.
    virtual void startDrag() = 0;
    // Ends the drag and hands the camera back.
    void stopDrag();
    // Projects the pointer onto `projector` placed at the gizmo; the point is in the gizmo's frame, and the
    // projector's getLocalToWorld() takes it to the world.
    osg::Vec3d projectMouse(osgManipulator::Projector& projector);

    std::array<osg::ref_ptr<osg::Geode>, 3> parts;
    agent::AgentNode* target = nullptr;
    int axis = 2;
    bool dragging = false;
    DragCamera camera;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
