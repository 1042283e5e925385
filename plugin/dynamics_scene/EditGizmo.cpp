/*
 * Builds and styles the gizmo geometry of the edit modes and controls the camera and the body's
 * sleep during a drag. A mode makes its parts with makeQuadGeode(), hands them to setUpGizmo()
 * once, and then shows or hides them by node mask. DragCamera keeps the detached manipulator
 * between begin() and restore(), and end() and finish() both go through restore().
 */
#include "plugin/dynamics_scene/EditGizmo.h"
#include "agent/AgentNode.h"
#include "agent/GeometryComponent.h"
#include "dynamics/DynamicsBody.h"
#include "platform/application/Application.h"
#include "sceneutils/ShaderGenerator.h"

#include <osg/BlendFunc>
#include <osg/CullFace>
#include <osg/Geometry>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

const std::array<osg::Vec4ub, 3> gizmoColors{osg::Vec4ub(255, 0, 0, 136), osg::Vec4ub(0, 255, 0, 136),
                                             osg::Vec4ub(0, 0, 255, 136)};

// Normals and colours are bound per primitive set, so every quad becomes a primitive set of its
// own, and `normals` must have as many entries as `quads`: a ring of 16 quads needs 16 normals and
// gets 16 copies of the colour.
osg::ref_ptr<osg::Geode> makeQuadGeode(const std::vector<osg::Vec3f>& vertices,
                                       const std::vector<std::array<unsigned, 4>>& quads,
                                       const std::vector<osg::Vec3f>& normals, const osg::Vec4ub& color)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(new osg::Vec3Array(vertices.begin(), vertices.end()));
    geometry->setNormalArray(new osg::Vec3Array(normals.begin(), normals.end()),
                             osg::Array::BIND_PER_PRIMITIVE_SET);
    osg::ref_ptr<osg::Vec4ubArray> colors = new osg::Vec4ubArray;
    colors->resize(quads.size(), color);
    geometry->setColorArray(colors.get(), osg::Array::BIND_PER_PRIMITIVE_SET);
    for (const std::array<unsigned, 4>& quad : quads)
        geometry->addPrimitiveSet(new osg::DrawElementsUInt(GL_QUADS, quad.begin(), quad.end()));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

void setUpGizmo(agent::AgentNode* agent, const std::array<osg::ref_ptr<osg::Geode>, 3>& parts,
                const std::array<const char*, 3>& names)
{
    agent->setSelectionPriority(2);
    osg::Transform* transform = agent->getOsgTransform().get();
    osg::StateSet* state = transform->getOrCreateStateSet();
    state->setMode(GL_BLEND, osg::StateAttribute::ON);
    // Without the depth test the gizmo stays visible when scene geometry is in front of it.
    state->setMode(GL_DEPTH_TEST, osg::StateAttribute::OFF);
    state->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK), osg::StateAttribute::ON);
    state->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
    state->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    // Must follow setRenderingHint(), which picks bin 10 itself; bin 11 draws the gizmo after the
    // ordinary transparent objects.
    state->setRenderBinDetails(11, "RenderBin");
    transform->setNodeMask(1);

    sceneutils::ShaderGenerator* shaders = sceneutils::ShaderGenerator::instance();
    shaders->process(transform, false, false, false, true);
    for (const osg::ref_ptr<osg::Geode>& part : parts)
    {
        shaders->process(part.get(), false, false, false, true);
        // Each part shares the transform's state set, so a later change to it affects the three
        // parts and the transform together.
        part->setStateSet(state);
    }
    for (size_t i = 0; i < parts.size(); ++i)
    {
        auto* component = new agent::GeometryComponent(parts[i]);
        component->setName(names[i]);
        agent->addComponent(component);
    }
}

void showGizmo(const std::array<osg::ref_ptr<osg::Geode>, 3>& parts, bool visible)
{
    // The mask goes on the parts and not on the agent's transform, because both modes hang their
    // parts on the same agent and only one set should show.
    for (const osg::ref_ptr<osg::Geode>& part : parts)
        part->setNodeMask(visible ? 1u : 0u);
}

void holdStill(dynamics::DynamicsBody* body)
{
    body->setVelocity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
}

void DragCamera::begin(dynamics::DynamicsBody* body)
{
    application::Application* app = application::Application::instance();
    osgViewer::Viewer* viewer = app->getViewer();
    if (!saved)
        saved = viewer->getCameraManipulator();
    // No current manipulator counts as not being the "3D Mouse". The false argument keeps the view
    // where it is instead of sending it to the home position.
    osgGA::CameraManipulator* current = app->getCameraManipulator()->getCurrentCameraManipulator();
    if (!current || current->getName() != "3D Mouse")
        viewer->setCameraManipulator(nullptr, false);
    body->setEnableDeactivation(false);
}

void DragCamera::end(dynamics::DynamicsBody* body)
{
    restore();
    body->setEnableDeactivation(true);
}

// Linear velocity is left alone here; holdStill() clears it during the drag.
void DragCamera::finish(dynamics::DynamicsBody* body)
{
    body->activate();
    body->setAngularVelocity(gmtl::Vec3f(0.0f, 0.0f, 0.0f));
    end(body);
}

void DragCamera::restore()
{
    // A drag can end twice, through finish() from update() and through end() from mouseRelease();
    // the second call finds nothing saved and leaves the viewer alone.
    if (!saved)
        return;
    application::Application::instance()->getViewer()->setCameraManipulator(saved.get(), false);
    // Cleared only after the viewer has its own reference; the next begin() then saves afresh.
    saved = nullptr;
}

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
