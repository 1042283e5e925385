/*
 * Builds the render state that height pages inherit as children of this group: the shader program,
 * the shared textures and the uniforms telling the shader which unit holds what. The constructor
 * sets all of it up, and the later setters look up uniforms by the names added there, so those
 * names must stay in step. Pages made by createHeightMap receive the same unit numbers and bind
 * their own textures on them. A file that cannot be found or read is logged and leaves the state
 * as it was, so construction still completes.
 */
#include "terrain/HeightMapGroup.h"

#include "logging/Logger.h"
#include "terrain/OsgHeightMap.h"

#include <osg/CullFace>
#include <osg/Texture2D>
#include <osg/Vec2f>
#include <osgDB/FileUtils>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(heightMapGroupCategory, "terrain");

namespace
{
// Repeat wrapping on both axes lets texture coordinates beyond 0..1 tile the image; OSG's default
// wrap mode is a clamp.
osg::ref_ptr<osg::Texture2D> repeatTexture(osg::Image* image)
{
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(image);
    texture->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    texture->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    return texture;
}

// Resolves the path through OSG's data-file search first, so relative names work from any folder
// on that path.
void loadShaderSource(osg::Shader* shader, const std::string& path)
{
    const std::string found =
        osgDB::findDataFile(path, osgDB::Registry::instance()->getOptions(), osgDB::CASE_SENSITIVE);
    // Returning here leaves the shader's present source alone, so a reload with a missing file
    // keeps the shader loaded before.
    if (found.empty())
    {
        QUORVIS_LOG(heightMapGroupCategory, LEVEL_ERROR, "Cannot find file " << path);
        return;
    }
    shader->loadShaderSourceFromFile(found);
}
} // namespace

// The texture steps reach the virtual initTexture during construction, so this class's version
// runs even if a derived class overrides it.
HeightMapGroup::HeightMapGroup(const std::string& vertexShaderFilePath,
                               const std::string& fragmentShaderFilePath)
    : vertexShaderFilePath(vertexShaderFilePath), fragmentShaderFilePath(fragmentShaderFilePath)
{
    setName("HeightMapGroup");
    // The state set takes the reference that keeps the program alive; the program member is only a
    // plain pointer to it.
    getOrCreateStateSet()->setAttribute(createShader());
    initTerrainTexture();
    initSoilTextures();
    initParallaxMapTextures();

    // Not null here, because getOrCreateStateSet has already run above.
    osg::StateSet* state = getStateSet();
    state->addUniform(new osg::Uniform("SoilAttributesEnabled", false));
    addUnitUniform("TerrainTex", terrainTexUnit);
    addUnitUniform("DepthTex", depthTexUnit);
    addUnitUniform("LayerTex", layerTexUnit);
    addUnitUniform("LooseSoilTex", looseSoilTexUnit);
    addUnitUniform("ClayTex", clayTexUnit);
    addUnitUniform("SiltTex", siltTexUnit);
    addUnitUniform("SandTex", sandTexUnit);
    addUnitUniform("ShadowTex", shadowTexUnit);
    addUnitUniform("ClayNormalMapTex", clayNormalMapTexUnit);
    addUnitUniform("ClayHeightMapTex", clayHeightMapTexUnit);
    addUnitUniform("ClaySpecularMapTex", claySpecularMapTexUnit);
    addUnitUniform("SiltNormalMapTex", siltNormalMapTexUnit);
    addUnitUniform("SiltHeightMapTex", siltHeightMapTexUnit);
    addUnitUniform("SiltSpecularMapTex", siltSpecularMapTexUnit);
    addUnitUniform("SandNormalMapTex", sandNormalMapTexUnit);
    addUnitUniform("SandHeightMapTex", sandHeightMapTexUnit);
    addUnitUniform("SandSpecularMapTex", sandSpecularMapTexUnit);
    state->addUniform(new osg::Uniform("Spacing", osg::Vec2f(1.0f, 1.0f)));
    state->addUniform(new osg::Uniform("GridSize", osg::Vec2f(1.0f, 1.0f)));
    // Sunlight contributes black until updateSunUniforms supplies real colours.
    const osg::Vec4f black(0.0f, 0.0f, 0.0f, 1.0f);
    state->addUniform(new osg::Uniform("SunAmbient", black));
    state->addUniform(new osg::Uniform("SunDiffuse", black));
    state->addUniform(new osg::Uniform("SunSpecular", black));
    state->addUniform(new osg::Uniform("fogDensity", 0.0f));
    // Back faces are dropped, so the terrain surface is not drawn when seen from below.
    state->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK), osg::StateAttribute::ON);
    // Kept as a member so that enableShadows can set it without a lookup by name.
    useShadowsUniform = new osg::Uniform("UseShadows", false);
    state->addUniform(useShadowsUniform.get());
    addUnitUniform("SoilAttributeTex", SOIL_ATTRIBUTE_UNIT);
    addUnitUniform("SoilAttributeTex2", WATER_UNIT);
}

// The unit arguments follow the page constructor's order, not numeric order: with the defaults
// they are 2, 4, 1, 8 and 9. Swapping two of them still compiles, but binds page textures where
// the shader expects others.
dt::HeightMap* HeightMapGroup::createHeightMap(const dt::DynamicTerrainPageIndex& index, float spacingX,
                                               float spacingY, const utility::Grid2d<float>& heights)
{
    return new OsgHeightMap(index, spacingX, spacingY, heights, depthTexUnit, looseSoilTexUnit, layerTexUnit,
                            SOIL_ATTRIBUTE_UNIT, WATER_UNIT);
}

// The value must stay an int, because GLSL samplers are set from integer unit numbers.
void HeightMapGroup::addUnitUniform(const char* name, int unit)
{
    getOrCreateStateSet()->addUniform(new osg::Uniform(name, unit));
}

// Both shaders have to exist before loadShaders fills them. A further call replaces the program
// and shader members, so later reloads act on the newest pair.
osg::Program* HeightMapGroup::createShader()
{
    program = new osg::Program;
    program->setName("deforming_height_map_shader");
    vertexShader = new osg::Shader(osg::Shader::VERTEX);
    fragmentShader = new osg::Shader(osg::Shader::FRAGMENT);
    program->addShader(vertexShader.get());
    program->addShader(fragmentShader.get());
    loadShaders();
    return program;
}

// Refills the existing shader objects, so the program that holds them picks up the new source
// without being rebuilt or attached again.
void HeightMapGroup::loadShaders()
{
    loadShaderSource(vertexShader.get(), vertexShaderFilePath);
    loadShaderSource(fragmentShader.get(), fragmentShaderFilePath);
}

void HeightMapGroup::initTexture(int unit, const std::string& fileName)
{
    osg::ref_ptr<osg::Image> image =
        osgDB::readRefImageFile(fileName, osgDB::Registry::instance()->getOptions());
    // Without an image the unit keeps whatever was bound before, while the sampler uniform still
    // names that unit.
    if (!image)
    {
        QUORVIS_LOG(heightMapGroupCategory, LEVEL_ERROR, "Error reading " << fileName);
        return;
    }
    getOrCreateStateSet()->setTextureAttributeAndModes(unit, repeatTexture(image.get()),
                                                       osg::StateAttribute::ON);
}

void HeightMapGroup::initTerrainTexture()
{
    osg::ref_ptr<osg::Image> image =
        osgDB::readRefImageFile("LAWN1.tga", osgDB::Registry::instance()->getOptions());
    if (!image)
        QUORVIS_LOG(heightMapGroupCategory, LEVEL_ERROR, "Error reading LAWN1.tga");
    // Runs even after a failed read, because setTerrainTexture ignores null.
    setTerrainTexture(image.get());
}

// A state set holds one texture per unit, so a new image replaces the earlier terrain texture.
void HeightMapGroup::setTerrainTexture(osg::Image* image)
{
    if (image)
        getOrCreateStateSet()->setTextureAttributeAndModes(terrainTexUnit, repeatTexture(image),
                                                           osg::StateAttribute::ON);
}

void HeightMapGroup::initSoilTextures()
{
    initTexture(clayTexUnit, "soil/clay/clay.jpeg");
    initTexture(siltTexUnit, "soil/silt/silt.jpeg");
    initTexture(sandTexUnit, "soil/sand/sand.jpeg");
}

void HeightMapGroup::initParallaxMapTextures()
{
    initTexture(clayNormalMapTexUnit, "soil/clay/nm_clay.png");
    initTexture(clayHeightMapTexUnit, "soil/clay/hm_clay.png");
    initTexture(claySpecularMapTexUnit, "soil/clay/sm_clay.png");
    initTexture(siltNormalMapTexUnit, "soil/silt/nm_silt.png");
    initTexture(siltHeightMapTexUnit, "soil/silt/hm_silt.png");
    initTexture(siltSpecularMapTexUnit, "soil/silt/sm_silt.png");
    initTexture(sandNormalMapTexUnit, "soil/sand/nm_sand.png");
    initTexture(sandHeightMapTexUnit, "soil/sand/hm_sand.png");
    initTexture(sandSpecularMapTexUnit, "soil/sand/sm_sand.png");
}

// Switches the shader's shadow use only; the shadow texture itself is not bound here. On
// disabling, the unit is remembered but "ShadowTex" keeps its old value: enableShadows(false, 9)
// after construction leaves the uniform at 7.
void HeightMapGroup::enableShadows(bool enable, int unit)
{
    useShadowsUniform->set(enable);
    shadowTexUnit = unit;
    if (enable)
        getOrCreateStateSet()->getUniform("ShadowTex")->set(unit);
}

// The three uniforms are found by name and used without a null check, so the constructor must have
// added them under exactly these names.
void HeightMapGroup::updateSunUniforms(const osg::Vec4f& ambient, const osg::Vec4f& diffuse,
                                       const osg::Vec4f& specular)
{
    osg::StateSet* state = getOrCreateStateSet();
    state->getUniform("SunAmbient")->set(ambient);
    state->getUniform("SunDiffuse")->set(diffuse);
    state->getUniform("SunSpecular")->set(specular);
}

} // namespace terrain
} // namespace quorvis
