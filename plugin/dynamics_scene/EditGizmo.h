// What the two edit modes share: their gizmo parts, drawn over the scene, and the camera hand-over while a
// drag is under way.
#pragma once

#include <osg/Geode>
#include <osg/Vec3f>
#include <osg/Vec4ub>
#include <osg/ref_ptr>
#include <osgGA/CameraManipulator>

#include <array>
#include <vector>

namespace quorvis
{
namespace agent
{
class AgentNode;
}
namespace dynamics
{
class DynamicsBody;
}

namespace plugin
{
namespace dynamics_scene
{

// The three colours of the X, Y and Z parts.
extern const std::array<osg::Vec4ub, 3> gizmoColors;

// A geode holding quads, one normal and the colour per quad (each quad four vertex indices).
osg::ref_ptr<osg::Geode> makeQuadGeode(const std::vector<osg::Vec3f>& vertices,
                                       const std::vector<std::array<unsigned, 4>>& quads,
                                       const std::vector<osg::Vec3f>& normals, const osg::Vec4ub& color);

// The edit agent's overlay state on its transform and the parts, generated shaders, selection priority 2,
// and each part as a GeometryComponent of that name.
void setUpGizmo(agent::AgentNode* agent, const std::array<osg::ref_ptr<osg::Geode>, 3>& parts,
                const std::array<const char*, 3>& names);

// Shows (mask 1) or hides (mask 0) the parts.
void showGizmo(const std::array<osg::ref_ptr<osg::Geode>, 3>& parts, bool visible);

// No linear or angular velocity: the body stays where the drag put it.
void holdStill(dynamics::DynamicsBody* body);

// Takes the view's camera manipulator away during a drag, so that the drag does not move the camera, and
// gives it back afterwards.
class DragCamera
{
public:
    // Saves the view's manipulator unless one is saved already (a second press before the release would
    // otherwise save the detached none); detaches it unless the "3D Mouse" manipulator is current; keeps
    // the body awake.
    void begin(dynamics::DynamicsBody* body);
    // Gives the saved manipulator back and lets the body sleep again.
    void end(dynamics::DynamicsBody* body);
    // At the end of a drag: wakes the body, stops its turning and ends as above.
    void finish(dynamics::DynamicsBody* body);
    // Gives the saved manipulator back, if any.
    void restore();

private:
    osg::ref_ptr<osgGA::CameraManipulator> saved;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
