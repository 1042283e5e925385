/*
 * Free functions that build, find, export and restyle OSG objects and keep no state of their own
 * between calls. Lookups run a FindNodeVisitor and use its first match. loadShader makes an empty
 * program and leaves the filling to reloadShader, so first loads and later reloads take the same
 * path. The axes are built completely before the shared ShaderGenerator sees them, because it
 * gives programs to the state sets that exist at that moment.
 */
#include "sceneutils/SceneHelpers.h"

#include "logging/Logger.h"
#include "sceneutils/FindNodeVisitor.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"

#include <osg/LineWidth>
#include <osg/Material>
#include <osg/PolygonMode>
#include <osg/PolygonOffset>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

namespace quorvis
{
namespace sceneutils
{

QUORVIS_LOG_CATEGORY(helperCategory, "sceneutils");

osg::PositionAttitudeTransform* addRock()
{
    osg::ref_ptr<osg::PositionAttitudeTransform> transform = new osg::PositionAttitudeTransform;
    transform->setPosition(osg::Vec3d(46.406150817871094, 15.0, 6.0));
    if (osg::ref_ptr<osg::Node> rock = osgDB::readRefNodeFile("rock.osg"))
        transform->addChild(rock);
    transform->dirtyBound();
    // release() gives up the reference without deleting, so the caller receives an object with a
    // count of zero and must put it in a ref_ptr or under a parent.
    return transform.release();
}

osg::ref_ptr<osg::Group> createCoordinateSystemGeometry(float length)
{
    osg::ref_ptr<SimpleGeometryGenerator> axes = new SimpleGeometryGenerator;
    axes->addLine(osg::Vec3(length, 0, 0), osg::Vec3(), osg::Vec4(1, 0, 0, 1));
    axes->addLine(osg::Vec3(0, length, 0), osg::Vec3(), osg::Vec4(0, 1, 0, 1));
    axes->addLine(osg::Vec3(0, 0, length), osg::Vec3(), osg::Vec4(0, 0, 1, 1));
    // The flags are shadows, lighting, normal mapping and fog. The lines carry no texture, so
    // their key is "shader_t_fog".
    ShaderGenerator::instance()->process(axes.get(), false, false, false, true);
    return axes;
}

void exportNode(osg::Group* group, const char* nodeName, const char* fileBase)
{
    if (!group || !fileBase)
        return;
    osg::Node* node = group;
    if (nodeName && *nodeName)
    {
        FindNodeVisitor finder(nodeName);
        group->accept(finder);
        node = finder.getFirst();
        if (!node)
            return;
    }
    // The extension selects the writer plugin: "model" is written as "model.osg".
    osgDB::writeNodeFile(*node, std::string(fileBase) + ".osg", nullptr);
}

osg::PositionAttitudeTransform* findNamedPAT(osg::Node* node, const std::string& name)
{
    if (!node)
        return nullptr;
    FindNodeVisitor finder(name);
    node->accept(finder);
    return dynamic_cast<osg::PositionAttitudeTransform*>(finder.getFirst());
}

osg::ref_ptr<osg::Program> loadShader(const std::string& fileName, osg::Shader::Type type)
{
    osg::ref_ptr<osg::Program> program = new osg::Program;
    reloadShader(fileName, type, program);
    return program;
}

void reloadShader(const std::string& fileName, osg::Shader::Type type, osg::ref_ptr<osg::Program> program)
{
    const std::string path = osgDB::findDataFile(fileName, osgDB::CASE_SENSITIVE);
    osg::ref_ptr<osg::Shader> shader = new osg::Shader(type);
    // An unreadable file would leave an empty shader that fails to link at draw time.
    if (path.empty() || !shader->loadShaderSourceFromFile(path))
    {
        QUORVIS_LOG(helperCategory, LEVEL_WARN, "Failed to load fragment shader: " << fileName);
        return;
    }
    // The old shaders go only once the new source has been read. Index 0 is removed repeatedly
    // because the list shrinks with each removal.
    while (program->getNumShaders() > 0)
        program->removeShader(program->getShader(0));
    program->addShader(shader);
}

void makeWireframe(osg::StateSet* stateSet, const osg::Vec4f& colour, float offset)
{
    const auto onOverride = osg::StateAttribute::ON | osg::StateAttribute::OVERRIDE;
    stateSet->setAttributeAndModes(new osg::PolygonOffset(offset, offset), onOverride);
    stateSet->setMode(GL_POLYGON_OFFSET_FILL, onOverride);

    // With ambient, diffuse and specular black, lights add nothing to the emission, so the lines
    // come out in `colour` however the scene is lit. Colour mode OFF keeps vertex colours from
    // replacing these values.
    osg::ref_ptr<osg::Material> material = new osg::Material;
    material->setColorMode(osg::Material::OFF);
    const osg::Vec4 black(0, 0, 0, 1);
    material->setAmbient(osg::Material::FRONT_AND_BACK, black);
    material->setDiffuse(osg::Material::FRONT_AND_BACK, black);
    material->setSpecular(osg::Material::FRONT_AND_BACK, black);
    material->setEmission(osg::Material::FRONT_AND_BACK, colour);
    stateSet->setAttributeAndModes(new osg::LineWidth(2.0f), onOverride);
    stateSet->setAttributeAndModes(material, onOverride);

    // Fixed-function OpenGL applies material emission only while lighting is enabled.
    stateSet->setMode(GL_LIGHTING, onOverride);
    stateSet->setTextureMode(0, GL_TEXTURE_2D, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);

    stateSet->setAttributeAndModes(
        new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::LINE), onOverride);
}

} // namespace sceneutils
} // namespace quorvis
