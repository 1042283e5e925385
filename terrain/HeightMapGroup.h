// The scene group under which height pages are drawn with the deforming terrain shader; also the data
// model's factory of height pages.
#pragma once

#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapFactory.h"

#include <osg/Group>
#include <osg/Image>
#include <osg/Program>
#include <osg/Shader>
#include <osg/Uniform>
#include <osg/Vec4f>
#include <osg/ref_ptr>

#include <string>

namespace quorvis
{
namespace terrain
{

/// The state set carries the shader program "deforming_height_map_shader", the terrain and soil textures
/// and an int uniform per texture unit naming what the unit holds ("TerrainTex" 0, "LayerTex" 1,
/// "DepthTex" 2, "ClayTex" 3, "LooseSoilTex" 4, "ClayNormalMapTex" 5, "ShadowTex" 7, "SoilAttributeTex" 8,
/// "SoilAttributeTex2" 9, "SiltTex" 10, "SandTex" 11, "ClaySpecularMapTex" 12, "SiltNormalMapTex" 13,
/// "SiltHeightMapTex" 14, "SiltSpecularMapTex" 15, "SandNormalMapTex" 16, "SandHeightMapTex" 17,
/// "SandSpecularMapTex" 18, "ClayHeightMapTex" 21), plus "SoilAttributesEnabled", "Spacing", "GridSize",
/// "SunAmbient", "SunDiffuse", "SunSpecular", "fogDensity" and "UseShadows". Shader and texture files are
/// looked up on OSG's data-file path; a missing one is logged (ERROR, "terrain") and skipped.
class HeightMapGroup : public osg::Group, public dt::HeightMapFactory
{
public:
    static constexpr int SOIL_ATTRIBUTE_UNIT = 8;
    static constexpr int WATER_UNIT = 9;

    HeightMapGroup(const std::string& vertexShaderFilePath, const std::string& fragmentShaderFilePath);

    /// A new OsgHeightMap bound to this group's change-mark, loose-soil and depth units; never null (the
    /// data model relies on it). The page is reference counted: its scene parents decide its life.
    dt::HeightMap* createHeightMap(const dt::DynamicTerrainPageIndex& index, float spacingX, float spacingY,
                                   const utility::Grid2d<float>& heights) override;

    /// A new program with an empty vertex and fragment shader, loaded from the two files.
    osg::Program* createShader();
    /// Reloads both shaders from their files.
    void loadShaders();
    void initTerrainTexture();
    void initSoilTextures();
    void initParallaxMapTextures();
    /// Binds the image on the "TerrainTex" unit; null keeps the texture bound before.
    void setTerrainTexture(osg::Image* image);
    /// "UseShadows" = enable; the unit is remembered and, when enabling, put into "ShadowTex".
    void enableShadows(bool enable, int unit);
    void updateSunUniforms(const osg::Vec4f& ambient, const osg::Vec4f& diffuse, const osg::Vec4f& specular);

    const std::string& getVertexShaderFilePath() const { return vertexShaderFilePath; }
    /// Takes effect at the next loadShaders.
    void setVertexShaderFilePath(const std::string& path) { vertexShaderFilePath = path; }
    const std::string& getFragmentShaderFilePath() const { return fragmentShaderFilePath; }
    void setFragmentShaderFilePath(const std::string& path) { fragmentShaderFilePath = path; }
    osg::Program* getProgram() const { return program; }

protected:
    ~HeightMapGroup() override = default;
    /// Reads the image file and binds it, repeat-wrapped, on the unit.
    virtual void initTexture(int unit, const std::string& fileName);

private:
    void addUnitUniform(const char* name, int unit);

    osg::Program* program = nullptr;
    osg::ref_ptr<osg::Shader> vertexShader;
    osg::ref_ptr<osg::Shader> fragmentShader;
    osg::ref_ptr<osg::Uniform> useShadowsUniform;
    int terrainTexUnit = 0;
    int layerTexUnit = 1;
    int shadowTexUnit = 7;
    int clayTexUnit = 3;
    int siltTexUnit = 10;
    int sandTexUnit = 11;
    int depthTexUnit = 2;
    int clayNormalMapTexUnit = 5;
    int clayHeightMapTexUnit = 21;
    int claySpecularMapTexUnit = 12;
    int siltNormalMapTexUnit = 13;
    int siltHeightMapTexUnit = 14;
    int siltSpecularMapTexUnit = 15;
    int sandNormalMapTexUnit = 16;
    int sandHeightMapTexUnit = 17;
    int sandSpecularMapTexUnit = 18;
    int looseSoilTexUnit = 4;
    int spareTexUnit1 = 19;
    int spareTexUnit2 = 20;
    std::string vertexShaderFilePath;
    std::string fragmentShaderFilePath;
};

} // namespace terrain
} // namespace quorvis
