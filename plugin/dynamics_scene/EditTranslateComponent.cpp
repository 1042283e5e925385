/*
 * Moves the target by the distance the pointer has travelled on a plane since the press.
 * startDrag() notes the picked point and the target's position, and update() adds the difference
 * to that position. The plane passes through the gizmo's origin at right angles to the pressed
 * axis, so a drag slides the target within the plane, not along the axis. Outside a drag the gizmo
 * follows the target, with or without its rotation.
 */
#include "plugin/dynamics_scene/EditTranslateComponent.h"
#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"
#include "agent/Input.h"
#include "dynamics/DynamicsBody.h"
#include "logging/Logger.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/OsgConvert.h"
#include "plugin/dynamics_scene/AgentBody.h"

#include <osgManipulator/Projector>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_LOG_CATEGORY(translateLog, "dynamics_scene_plugin.edit_translate_component");

QUORVIS_REGISTER_COMPONENT(EditTranslateComponent);

namespace
{

// The index bits give the signs: bit 0 is X, bit 1 is Z and bit 2 is Y. Corner 5 (binary 101) is
// +X, -Z, +Y.
const std::vector<osg::Vec3f> cubeCorners{{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {-0.5f, -0.5f, 0.5f},
                                          {0.5f, -0.5f, 0.5f},   {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f},
                                          {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f}};

osg::Vec3d unitAxis(int axis)
{
    osg::Vec3d v;
    v[axis] = 1.0;
    return v;
}

} // namespace

osg::ref_ptr<osg::Geode> EditTranslateComponent::makeFaces(int axis)
{
    // Two opposite faces per axis, in the same order as the normals below. The corners run
    // counter-clockwise seen from outside; the other way round, back-face culling would hide the
    // face. For X, 2, 6, 4, 0 all have bit 0 clear, which is the side at -0.5.
    static const std::array<std::vector<std::array<unsigned, 4>>, 3> quads{
        {{{{2, 6, 4, 0}}, {{5, 7, 3, 1}}},
         {{{5, 4, 6, 7}}, {{1, 3, 2, 0}}},
         {{{3, 7, 6, 2}}, {{4, 5, 1, 0}}}}};
    static const std::array<std::vector<osg::Vec3f>, 3> normals{
        {{{-1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, -1, 0}}, {{0, 0, 1}, {0, 0, -1}}}};
    return makeQuadGeode(cubeCorners, quads[axis], normals[axis], gizmoColors[axis]);
}

void EditTranslateComponent::setAgentNode(agent::AgentNode* agent)
{
    Component::setAgentNode(agent);
    if (agent == nullptr || parts[0])
        return;
    dragging = false;
    for (int i = 0; i < 3; ++i)
        parts[i] = makeFaces(i);
    setUpGizmo(agent, parts, {"xTranslateGeode", "yTranslateGeode", "zTranslateGeode"});
}

void EditTranslateComponent::setTarget(agent::AgentNode* newTarget)
{
    // `target` is still the old one here, so its body may sleep again and the camera comes back
    // even if the target changes in the middle of a drag. The base call must come after this, as
    // it overwrites `target`.
    if (dynamics::DynamicsBody* body = bodyOf(target))
    {
        camera.restore();
        body->setEnableDeactivation(true);
    }
    EditModeComponent::setTarget(newTarget);
}

gmtl::Vec3d EditTranslateComponent::projectPointer()
{
    int x = 0, y = 0;
    agent::Input::instance()->getMouse(x, y);
    QUORVIS_LOG(translateLog, LEVEL_DEBUG, "mouse " << x << " " << y);
    osg::ref_ptr<osgManipulator::PlaneProjector> projector =
        new osgManipulator::PlaneProjector(osg::Plane(unitAxis(axis), osg::Vec3d()));
    const osg::Vec3d projected = projectMouse(*projector);
    QUORVIS_LOG(translateLog, LEVEL_DEBUG,
                "Pick point " << projected.x() << " " << projected.y() << " " << projected.z());
    // World coordinates keep this pick comparable with startPick, although the gizmo moves during
    // the drag.
    return gmtl::fromOsg(projected * projector->getLocalToWorld());
}

void EditTranslateComponent::startDrag()
{
    startPick = projectPointer();
    startModelPosition = target->getPosition();
    QUORVIS_LOG(translateLog, LEVEL_DEBUG,
                "Start pick = " << startPick[0] << " " << startPick[1] << " " << startPick[2]);
    QUORVIS_LOG(translateLog, LEVEL_DEBUG,
                "startModelPosition = " << startModelPosition[0] << " " << startModelPosition[1] << " "
                                        << startModelPosition[2]);
}

void EditTranslateComponent::update()
{
    if (!parts[0] || target == nullptr)
        return;
    gmtl::Matrix44d m = target->getMatrix();
    // The inner makeTrans takes the translation out of the matrix and the outer one builds a
    // matrix from it alone. Rotation and scale drop out, and the faces line up with the world
    // axes.
    if (worldAligned)
        m = gmtl::makeTrans<gmtl::Matrix44d>(gmtl::makeTrans<gmtl::Vec3d>(m));
    if (dragging && agent::Input::instance()->wasButtonCodeReleased("mouse 1"))
        stopDrag();
    if (!dragging)
    {
        // The whole matrix is copied only here; during a drag just the position changes, so the
        // plane keeps its orientation.
        getAgentNode()->setMatrix(m);
        return;
    }
    const gmtl::Vec3d pick = projectPointer();
    gmtl::Vec3d position;
    // Always measured from the start of the drag, so rounding does not add up over the frames.
    // With a start position of 10, a start pick of 2 and a pick of 3.5, the result is 11.5.
    for (int i = 0; i < 3; ++i)
        position[i] = startModelPosition[i] + double(float(pick[i]) - float(startPick[i]));
    target->setPosition(position);
    getAgentNode()->setPosition(position);
    if (dynamics::DynamicsBody* body = bodyOf(target))
    {
        // The body gets the same position and loses its velocity, so that it does not carry on
        // moving by itself from there.
        body->setPosition(gmtl::Point3d(position[0], position[1], position[2]));
        holdStill(body);
    }
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
