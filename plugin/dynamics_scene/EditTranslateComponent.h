// The translate edit mode: a cube of three face pairs on "EditAgent"; dragging a face moves the target in
// the plane of that face.
#pragma once

#include "agent/Component.h"
#include "platform/gmtl/Vec.h"
#include "plugin/dynamics_scene/EditGizmo.h"
#include "plugin/dynamics_scene/EditModeInterface.h"

#include <osg/Geode>
#include <osg/ref_ptr>

#include <array>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class EditTranslateComponent : public agent::Component, public EditModeInterface
{
public:
    const char* getClassName() override { return "EditTranslateComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // Builds the gizmo on the agent it is attached to (messages on
    // "dynamics_scene_plugin.edit_translate_component").
    void setAgentNode(agent::AgentNode* agent) override;
    void update() override;
    void mousePress() override;
    void mouseRelease() override;

    void setTarget(agent::AgentNode* newTarget) override;
    agent::AgentNode* getTarget() override { return target; }
    // World-aligned gizmo (only the target's translation followed) or aligned with the target.
    void toggle() override { worldAligned = !worldAligned; }

    bool isWorldAligned() const { return worldAligned; }
    const std::array<osg::ref_ptr<osg::Geode>, 3>& getParts() const { return faces; }

    // The two faces of the unit cube perpendicular to the axis (0 X, 1 Y, 2 Z).
    static osg::ref_ptr<osg::Geode> makeFaces(int axis);

private:
    // The world point under the pointer on the plane of the pressed face through the gizmo's origin.
    gmtl::Vec3d projectPointer();
    void stopDrag();

    std::array<osg::ref_ptr<osg::Geode>, 3> faces;
    agent::AgentNode* target = nullptr;
    int axis = 2;
    gmtl::Vec3d startPick;
    gmtl::Vec3d startModelPosition;
    bool dragging = false;
    bool worldAligned = true;
    DragCamera camera;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
