/*
 * Turns the target about one axis by following the pointer around a cylinder. startDrag() fixes
 * the cylinder and the starting rotation, and each update() adds the step since the last pointer
 * position. The result goes to the target, the gizmo and the physics body, if there is one, so
 * that they stay together. Outside a drag the gizmo copies the target's matrix.
 */
#include "plugin/dynamics_scene/EditRotateComponent.h"
#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"
#include "agent/Input.h"
#include "dynamics/DynamicsBody.h"
#include "platform/gmtl/OsgConvert.h"
#include "platform/gmtl/QuatOps.h"
#include "plugin/dynamics_scene/AgentBody.h"

#include <osg/Shape>
#include <osgDB/Registry>
#include <osgDB/WriteFile>

#include <cmath>
#include <iostream>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

QUORVIS_REGISTER_COMPONENT(EditRotateComponent);

namespace
{

bool releasedThisFrame()
{
    agent::Input* input = agent::Input::instance();
    return input->wasButtonCodeReleased("mouse 1") || input->wasButtonCodeReleased("mouse 2");
}

gmtl::Quatf toFloat(const gmtl::Quatd& q)
{
    return gmtl::Quatf(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
}

} // namespace

osg::ref_ptr<osg::Geode> EditRotateComponent::makeRing(int axis)
{
    // The band is built about Y. A quarter turn about Z lays its axis along X, and one about X
    // lays it along Z.
    static const std::array<osg::Matrixf, 3> turns{osg::Matrixf::rotate(osg::PI_2f, osg::Z_AXIS),
                                                   osg::Matrixf::identity(),
                                                   osg::Matrixf::rotate(osg::PI_2f, osg::X_AXIS)};
    std::vector<osg::Vec3f> vertices;
    std::vector<std::array<unsigned, 4>> quads;
    for (unsigned i = 0; i < 16; ++i)
    {
        // The step is a sixteenth of a full turn, 22.5 degrees in radians.
        const float theta = float(i) * 0.3926991f;
        vertices.push_back(osg::Vec3f(std::cos(theta), 0.2f, std::sin(theta)) * turns[axis]);
        vertices.push_back(osg::Vec3f(std::cos(theta), -0.2f, std::sin(theta)) * turns[axis]);
        // Each step adds two vertices, upper then lower, and the modulo closes the ring: for i =
        // 15 the quad is 30, 0, 1, 31. This winding faces outwards, so with back faces culled only
        // the outside of the band is drawn.
        quads.push_back({2 * i, (2 * i + 2) % 32, (2 * i + 3) % 32, 2 * i + 1});
    }
    return makeQuadGeode(vertices, quads, std::vector<osg::Vec3f>(16, osg::X_AXIS), gizmoColors[axis]);
}

void EditRotateComponent::setAgentNode(agent::AgentNode* agent)
{
    Component::setAgentNode(agent);
    // Detaching passes null, and rings that already exist are not built or set up a second time.
    if (agent == nullptr || parts[0])
        return;
    dragging = false;
    const std::array<const char*, 3> names{"xRotateGeode", "yRotateGeode", "zRotateGeode"};
    for (int i = 0; i < 3; ++i)
    {
        parts[i] = makeRing(i);
        parts[i]->setName(names[i]);
    }
    setUpGizmo(agent, parts, names);
    osgDB::writeNodeFile(*agent->getOsgTransform(), "editor.osg", osgDB::Registry::instance()->getOptions());
}

gmtl::Quatd EditRotateComponent::projectPointer(bool turn)
{
    const osg::Vec3d point = projectMouse(*projector);
    if (turn)
    {
        // The previous point is kept in world coordinates because the gizmo turns with the target
        // between frames. It is brought into the gizmo's present frame so that both points are
        // compared in the same one.
        const osg::Vec3d previous = previousPoint * projector->getWorldToLocal();
        std::cerr << "prev point = " << previous.x() << " " << previous.y() << " " << previous.z() << "\n";
        // OSG 3.6's projector keeps no on-cylinder state: the step comes from the two points alone.
        const osg::Quat step = projector->getRotation(previous, point);
        std::cerr << "new  point = " << point.x() << " " << point.y() << " " << point.z() << "\n";
        // The steps build up in `rotation`, which startDrag() seeds; the target's own rotation is
        // not read again during the drag.
        rotation = gmtl::makeInvert(gmtl::fromOsg(step)) * rotation;
    }
    previousPoint = point * projector->getLocalToWorld();
    return rotation;
}

void EditRotateComponent::startDrag()
{
    osg::ref_ptr<osg::Cylinder> cylinder = new osg::Cylinder;
    // An osg::Cylinder lies along Z. A quarter turn about -X brings it to Y and one about -Y
    // brings it to the X line; for axis 2 the turn is about Z itself and changes nothing.
    cylinder->setRotation(osg::Quat(
        osg::PI_2, osg::Vec3d(axis == 1 ? -1.0 : 0.0, axis == 0 ? -1.0 : 0.0, axis == 2 ? 1.0 : 0.0)));
    projector = new osgManipulator::CylinderPlaneProjector(cylinder.get());
    // Only records the first point, so that the first update() has something to measure from.
    projectPointer(false);
    rotation = target->getRotation();
}

void EditRotateComponent::update()
{
    if (!parts[0] || target == nullptr)
        return;
    // Checked before the drag step: in the frame of the release the target is not turned any more.
    if (releasedThisFrame())
        stopDrag();
    if (!dragging)
    {
        getAgentNode()->setMatrix(target->getMatrix());
        return;
    }
    const gmtl::Quatd turned = projectPointer(true);
    target->setRotation(turned);
    getAgentNode()->setRotation(turned);
    if (dynamics::DynamicsBody* body = bodyOf(target))
    {
        body->setRotation(toFloat(turned));
        holdStill(body);
    }
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
