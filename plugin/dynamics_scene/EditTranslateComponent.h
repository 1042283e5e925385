// The translate edit mode: a cube of three face pairs on "EditAgent"; dragging a face moves the target in
// the plane of that face.
#pragma once

#include "platform/gmtl/Vec.h"
#include "plugin/dynamics_scene/EditModeComponent.h"

#include <osg/Geode>
#include <osg/ref_ptr>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class EditTranslateComponent : public EditModeComponent
{
public:
    const char* getClassName() override { return "EditTranslateComponent"; }
    // Builds the gizmo on the agent it is attached to (messages on
    // "dynamics_scene_plugin.edit_translate_component").
    void setAgentNode(agent::AgentNode* agent) override;
    void update() override;

    // Also gives back the camera and lets the previous target's body sleep again.
    void setTarget(agent::AgentNode* newTarget) override;
    // World-aligned gizmo (only the target's translation followed) or aligned with the target.
    void toggle() override { worldAligned = !worldAligned; }

    bool isWorldAligned() const { return worldAligned; }

    // The two faces of the unit cube perpendicular to the axis (0 X, 1 Y, 2 Z).
    static osg::ref_ptr<osg::Geode> makeFaces(int axis);

private:
    // The world point under the pointer on the plane of the pressed face through the gizmo's origin.
    gmtl::Vec3d projectPointer();
    // Notes the pick and the target's position the drag starts from.
    void startDrag() override;

    gmtl::Vec3d startPick;
    gmtl::Vec3d startModelPosition;
    bool worldAligned = true;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
