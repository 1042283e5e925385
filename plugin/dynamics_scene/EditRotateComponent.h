// The rotate edit mode: three rings on "EditAgent"; dragging a ring turns the target about that axis.
#pragma once

#include "platform/gmtl/Quat.h"
#include "plugin/dynamics_scene/EditModeComponent.h"

#include <osg/Geode>
#include <osg/ref_ptr>
#include <osgManipulator/Projector>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

class EditRotateComponent : public EditModeComponent
{
public:
    const char* getClassName() override { return "EditRotateComponent"; }
    // Builds the rings on the agent it is attached to and writes the agent's subgraph to "editor.osg" in
    // the working directory.
    void setAgentNode(agent::AgentNode* agent) override;
    void update() override;
    void toggle() override {}

    // A band of radius 1 and width 0.4 about the axis (0 X, 1 Y, 2 Z), in 16 quads.
    static osg::ref_ptr<osg::Geode> makeRing(int axis);

private:
    // Projects the pointer onto the cylinder of the pressed ring; with `turn`, also turns the rotation by
    // the step from the previous point and answers it.
    gmtl::Quatd projectPointer(bool turn);
    // Places the projector on the cylinder of the pressed ring and starts from the target's rotation.
    void startDrag() override;

    osg::ref_ptr<osgManipulator::CylinderPlaneProjector> projector;
    osg::Vec3d previousPoint;
    gmtl::Quatd rotation;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
