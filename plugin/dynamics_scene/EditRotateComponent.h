// The rotate edit mode: three rings on "EditAgent"; dragging a ring turns the target about that axis.
#pragma once

#include "agent/Component.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/Vec.h"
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

class EditRotateComponent : public agent::Component, public EditModeInterface
{
public:
    const char* getClassName() override { return "EditRotateComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // Builds the rings on the agent it is attached to and writes the agent's subgraph to "editor.osg" in
    // the working directory.
    void setAgentNode(agent::AgentNode* agent) override;
    void update() override;
    void mousePress() override;
    void mouseRelease() override;

    void setTarget(agent::AgentNode* newTarget) override;
    agent::AgentNode* getTarget() override { return target; }
    void toggle() override {}

    const std::array<osg::ref_ptr<osg::Geode>, 3>& getParts() const { return rings; }

    // A band of radius 1 and width 0.4 about the axis (0 X, 1 Y, 2 Z), in 16 quads.
    static osg::ref_ptr<osg::Geode> makeRing(int axis);

private:
    // Projects the pointer onto the cylinder of the pressed ring; with `turn`, also turns the rotation by
    // the step from the previous point and answers it.
    gmtl::Quatd projectPointer(bool turn);
    void stopDrag();

    osg::ref_ptr<osgManipulator::CylinderPlaneProjector> projector;
    std::array<osg::ref_ptr<osg::Geode>, 3> rings;
    agent::AgentNode* target = nullptr;
    osg::Vec3d previousPoint;
    gmtl::Quatd rotation;
    int axis = 2;
    bool dragging = false;
    DragCamera camera;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
