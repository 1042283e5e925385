/*
 * Carries the target, the pressed axis and the drag state for the edit modes. mousePress() picks
 * the axis and calls the mode's startDrag(); the mode's update() then moves the target and calls
 * stopDrag() on release. projectMouse() turns the pointer into a point on the mode's projector.
 */
#include "plugin/dynamics_scene/EditModeComponent.h"
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "platform/application/Application.h"
#include "plugin/dynamics_scene/AgentBody.h"

#include <osgManipulator/Dragger>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

bool EditModeComponent::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    for (agent::AgentEvent event : {agent::AgentEvent::UPDATE, agent::AgentEvent::MOUSE_PRESS,
                                    agent::AgentEvent::MOUSE_RELEASE, agent::AgentEvent::MOUSE_DRAG})
        events.push_back(event);
    return true;
}

void EditModeComponent::setTarget(agent::AgentNode* newTarget)
{
    target = newTarget;
    // The parts are null until the mode has been attached to an agent.
    if (parts[0])
        showGizmo(parts, target != nullptr);
}

void EditModeComponent::mousePress()
{
    if (target == nullptr)
        return;
    if (dynamics::DynamicsBody* body = bodyOf(target))
        camera.begin(body);
    dragging = true;
    osg::Node* clicked = agent::Input::instance()->getClickedNode();
    // A click on something other than a part keeps the axis of the last drag, or 2 at first. The
    // axis must be settled before startDrag(), which builds its projector from it.
    for (int i = 0; i < 3; ++i)
        if (clicked && clicked == parts[i].get())
            axis = i;
    startDrag();
}

// Leaves `dragging` set; update() clears it through stopDrag(). Deselecting comes last, because
// the body is reached through the target.
void EditModeComponent::mouseRelease()
{
    if (dynamics::DynamicsBody* body = bodyOf(target))
        camera.end(body);
    if (agent::Input::instance()->wasButtonCodeReleased("mouse 4"))
        setTarget(nullptr);
}

void EditModeComponent::stopDrag()
{
    dragging = false;
    if (dynamics::DynamicsBody* body = bodyOf(target))
        camera.finish(body);
}

osg::Vec3d EditModeComponent::projectMouse(osgManipulator::Projector& projector)
{
    osg::NodePath path;
    osgManipulator::computeNodePathToRoot(*getAgentNode()->getOsgTransform(), path);
    projector.setLocalToWorld(osg::computeLocalToWorld(path));
    int x = 0, y = 0;
    agent::Input::instance()->getMouse(x, y);
    osgManipulator::PointerInfo pointer;
    // The order matters: reset() drops the camera, and setMousePosition() computes the pointer's
    // ray with the camera set before it.
    pointer.reset();
    pointer.setCamera(application::Application::instance()->getViewer()->getCamera());
    pointer.setMousePosition(float(x), float(y));
    osg::Vec3d point;
    projector.project(pointer, point);
    return point;
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
