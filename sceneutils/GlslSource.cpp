/*
 * Writes shader text by streaming fixed fragments and unit-numbered lines in the order GLSL needs,
 * with declarations before the functions that use them and those before main. The vertex and
 * fragment composers read the same ShaderState and take matching branches, so each varying written
 * by one stage is declared with the same name and type in the other. Several fragments are only
 * parts of a function: one opens a body, others fill it and a last one closes it, so they work
 * only in the order used here. whyNotExpressible looks at the units beforehand, because the
 * composers put them into the text unchecked.
 */
#include "sceneutils/GlslSource.h"

#include <sstream>

namespace quorvis
{
namespace sceneutils
{

namespace
{

// Fixed fragments; spaces, comment lines and missing final line feeds are part of the texts.
const char* const header = "#version 130\n"
                           "#extension GL_ARB_compatibility : enable\n";
const char* const pointSpriteVertexBody = "void main(void)\n"
                                          "{\n"
                                          " vec4 ecPosition4 = gl_ModelViewMatrix * gl_Vertex;\n"
                                          "   vec3 ecPosition3 = ecPosition4.xyz / ecPosition4.w;\n"
                                          "   //gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                          "   gl_Position = vec4(0,0,0,1);\n"
                                          "   gl_FrontColor = gl_Color;\n"
                                          " }\n";
// Pairs with lightingInput in the fragment stage; a change of name or type in one of them breaks
// the link of the two shaders.
const char* const lightingOutput = "smooth out vec4 lightingColor;\n";
// Must agree with the three inputs in normalMapDeclarations. createLightValues fills them per
// vertex and the fragment stage lights with the interpolated values.
const char* const normalMapOutputs = "smooth out vec3 LightDirTanSpace;\n"
                                     "smooth out vec3 EyeDirTanSpace;\n"
                                     "smooth out float attenuation;\n";
// getTangent takes the longer of two cross products because one of them may vanish: for the normal
// (0,0,1) the product with the z axis is zero, while the one with the y axis gives (-1,0,0).
// createLightValues then takes dot products with t, b and n, which express the light and eye
// directions in that basis. Its name and parameter match the function in lightingFunctions, so one
// lightingCall serves both variants.
const char* const normalMapLightingFunctions =
    "  vec3 getNormal()\n"
    "  {\n"
    "     //Compute the normal \n"
    "     vec3 normal = gl_NormalMatrix * gl_Normal;\n"
    "     normal = normalize(normal);\n"
    "     return normal;\n"
    "  }\n"
    "  vec3 getTangent()\n"
    "  {\n"
    "      vec3 tangent;\n"
    "      vec3 c1 = cross(gl_Normal, vec3(0.0, 0.0, 1.0));\n"
    "      vec3 c2 = cross(gl_Normal, vec3(0.0, 1.0, 0.0));\n"
    "      if(length(c1) > length(c2))\n"
    "      {          tangent = c1;\n"
    "      }      else      {          tangent = c2;\n"
    "      }      tangent = normalize(tangent);\n"
    "      return tangent;\n"
    "  }\n"
    "  void createLightValues(vec3 ecPosition3)\n"
    "  {\n"
    "      // Bump-mapping.\n"
    "      // Get the normal, tangent, and binormal vectors.\n"
    "      vec3 n = getNormal();\n"
    "      vec3 t = getTangent();\n"
    "      vec3 b = cross(n, t);\n"
    "      vec3 lightDir = normalize(gl_LightSource[0].position.xyz - ecPosition3);\n"
    "      // calculate light attenuation\n"
    "      float d = length(gl_LightSource[0].position.xyz - ecPosition3);\n"
    "      attenuation = 1.0 / \n"
    "        (gl_LightSource[0].constantAttenuation + \n"
    "         gl_LightSource[0].linearAttenuation * d +  \n"
    "         gl_LightSource[0].quadraticAttenuation * d * d);\n"
    "      // Transform light direction to Tangent-Space.\n"
    "      LightDirTanSpace.x = dot(lightDir, t);\n"
    "      LightDirTanSpace.y = dot(lightDir, b);\n"
    "      LightDirTanSpace.z = dot(lightDir, n);\n"
    "      LightDirTanSpace = normalize(LightDirTanSpace);\n"
    "      EyeDirTanSpace.x = dot(-ecPosition3, t);\n"
    "      EyeDirTanSpace.y = dot(-ecPosition3, b);\n"
    "      EyeDirTanSpace.z = dot(-ecPosition3, n);\n"
    "      EyeDirTanSpace = normalize(EyeDirTanSpace);\n"
    "  }\n";
// Defines the same three colour names as lightSourceColours, so lightingFunctions compiles
// unchanged with either. It stands at global scope, where uniforms may be declared.
const char* const sunColours = "uniform vec4 SunAmbient;\n"
                               "uniform vec4 SunDiffuse;\n"
                               "uniform vec4 SunSpecular;\n"
                               "vec4 AmbientColor  = SunAmbient;\n"
                               "vec4 DiffuseColor  = SunDiffuse;\n"
                               "vec4 SpecularColor = SunSpecular;\n";
// Holds plain declarations without uniforms, so it is valid both at global scope in the vertex
// source and inside calculateLightColor in the fragment source.
const char* const lightSourceColours = "vec4 AmbientColor  = gl_LightSource[0].ambient;\n"
                                       "//vec4 AmbientColor  = vec4(1,1,1,1);\n"
                                       "vec4 DiffuseColor  = gl_LightSource[0].diffuse;\n"
                                       "vec4 SpecularColor = gl_LightSource[0].specular;\n";
// Lights per vertex and leaves the sum in lightingColor. It needs that output and the three colour
// globals declared ahead of it. Ambient, diffuse and specular parts are all scaled by the
// attenuation: with constant 1, linear 0 and quadratic 0.01 a light at distance 10 counts 1 / (1 +
// 1) = 0.5. The specular part adds to rgb only, and the final clamp keeps the sum within 0..1.
const char* const lightingFunctions =
    "vec3 getNormal()\n"
    "{\n"
    "    //Compute the normal \n"
    "    vec3 normal = gl_NormalMatrix * gl_Normal;\n"
    "    normal = normalize(normal);\n"
    "    return normal;\n"
    "}\n"
    "vec4 getDiffuse(vec3 normal, vec3 lightDir)\n"
    "{\n"
    "   float d = max(0.0, dot(normal, lightDir));\n"
    "   return (gl_FrontMaterial.diffuse * (DiffuseColor * d));\n"
    "}\n"
    "\n"
    "vec3 getSpecular(vec3 lightDir, vec3 ecPosition3, vec3 eyeNormal, float shininess)\n"
    "{\n"
    "   vec3 reflection = reflect(-lightDir, eyeNormal);\n"
    "   float eyeReflectionAngle = max(0.0, dot(eyeNormal, reflection));\n"
    "   vec4 specular = gl_FrontMaterial.specular * SpecularColor;\n"
    "   float spec = pow(eyeReflectionAngle, shininess);\n"
    "   return specular.xyz * spec;\n"
    "}\n"
    "\n"
    "vec4 getAmbient()\n"
    "{\n"
    "   return gl_FrontMaterial.ambient * AmbientColor;\n"
    "}\n"
    "\n"
    "void createLightValues(in vec3 ecPosition3)\n"
    "{\n"
    "    vec3 normal = getNormal();\n"
    "    vec4 lightPosition4 = gl_LightSource[0].position;\n"
    "    vec3 lightPosition = lightPosition4.xyz;\n"
    "    \n"
    "    vec3 dir = normalize(lightPosition - ecPosition3);\n"
    "    // calculate light attenuation\n"
    "    float d = length(lightPosition - ecPosition3);\n"
    "    float attenuation = 1.0 / \n"
    "        (gl_LightSource[0].constantAttenuation + \n"
    "         gl_LightSource[0].linearAttenuation * d +  \n"
    "         gl_LightSource[0].quadraticAttenuation * d * d);\n"
    "    \n"
    "    vec4 color = getDiffuse(normal,dir) * attenuation;\n"
    "    \n"
    "    color +=  getAmbient() * attenuation;\n"
    "    \n"
    "    color.rgb += getSpecular(dir,ecPosition3,normal,128) * attenuation;\n"
    "      \n"
    "    lightingColor = clamp( color, 0.0, 1.0 );\n"
    "}\n";
// Leaves main open for the texture-coordinate lines and the lighting call. Those rely on the
// locals declared here: eyePlaneLines reads ecPosition4 and lightingCall passes ecPosition3.
const char* const vertexMainOpening = "void main(void)\n"
                                      "{\n"
                                      "   vec4 ecPosition4 = gl_ModelViewMatrix * gl_Vertex;\n"
                                      "   vec3 ecPosition3 = ecPosition4.xyz / ecPosition4.w;\n"
                                      "   gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                                      "   gl_FrontColor = gl_Color;\n";
const char* const lightingCall = "createLightValues(ecPosition3);\n";
const char* const vertexEnd = "}";
// Names BaseTexture0 literally, which is why whyNotExpressible insists on unit 0 for point
// sprites. The coordinate comes from gl_PointCoord, so no texture-coordinate set is read.
const char* const pointSpriteFragmentBody =
    "void main(void)\n"
    "{\n"
    "   gl_FragColor = texture(BaseTexture0,gl_PointCoord) * gl_Color;\n"
    "}\n";
const char* const normalMapDeclarations = "uniform sampler2D NormalMapTex;\n"
                                          "smooth in vec3 LightDirTanSpace;\n"
                                          "smooth in vec3 EyeDirTanSpace;\n"
                                          "smooth in float attenuation;\n";
const char* const lightingInput = "smooth in vec4 lightingColor;\n";
const char* const sunDeclarations = "uniform vec4 SunAmbient;\n"
                                    "uniform vec4 SunDiffuse;\n"
                                    "uniform vec4 SunSpecular;\n";
const char* const specularMapDeclaration = "uniform sampler2D SpecMapTex;\n";
const char* const shadowDeclaration = "uniform sampler2DShadow ShadowMapTex;\n";
const char* const overlayDeclarations = "uniform sampler2DShadow OverlayTex; \n"
                                        " \n"
                                        "uniform float y0; \n"
                                        " \n";
// Repeats the initialisers of sunColours without the uniform lines, since GLSL forbids uniform
// declarations inside a function; sunDeclarations supplies those at global scope.
const char* const sunColourLocals = "vec4 AmbientColor  = SunAmbient;\n"
                                    "vec4 DiffuseColor  = SunDiffuse;\n"
                                    "vec4 SpecularColor = SunSpecular;\n";
// Continues the function begun by normalMapLightingOpening and closes it. It reads normalDir from
// that opening and the three colours from the locals placed between the two, so the three pieces
// must stay in this sequence.
const char* const normalMapLightingRest =
    "vec4 vAmbient = AmbientColor * attenuation;\n"
    "float diffuse = max(dot(LightDirTanSpace, normalDir), 0.0);\n"
    "vec4 vDiffuse = DiffuseColor * diffuse * attenuation;\n"
    "float shininess = 0.8;\n"
    "vec3 ref = reflect(-LightDirTanSpace,normalDir); \n"
    "float d = dot(ref, EyeDirTanSpace);\n"
    "float specular = pow(clamp(d, 0.0, 1.0), shininess);\n"
    "vec4 vSpecular = SpecularColor * specular * attenuation;\n"
    "return ((vAmbient * inputColor) + (vDiffuse * inputColor) + (vSpecular * inputColor));\n"
    "}\n";
// Has the signature of the normal-mapped variant so that main can call either, but ignores its
// argument: the light was already computed per vertex.
const char* const plainLightingFunction = "vec4 calculateLightColor(vec4 inputColor)\n"
                                          "{\n"
                                          "   return lightingColor;\n"
                                          "}\n";
// The constant is 1/ln 2, which turns exp2 into a power of e, so the factor is e^-(fogDensity *
// z)^2. With density 0.01 and z 100 it is about 0.37: that share of the colour remains and the
// rest is fog. z is the window depth times the clip-space w, close to the eye distance for far
// fragments. The fog colour has alpha 0, so fog lowers the alpha as well.
const char* const fogFunction = "uniform float fogDensity;\n"
                                "\n"
                                "vec4 fog(vec4 color){\n"
                                "    const float LOG2 = 1.442695;\n"
                                "    vec4 fogColor = gl_LightSource[0].diffuse * vec4(1.0, 1.0, 1.0, 0.0);\n"
                                "    float z = gl_FragCoord.z / gl_FragCoord.w;\n"
                                "    float fogFactor = exp2(-fogDensity * fogDensity * z * z * LOG2);\n"
                                "    fogFactor = clamp(fogFactor, 0.0, 1.0);\n"
                                "    return mix(fogColor, color, fogFactor);\n"
                                "}\n";
const char* const fragmentMainOpening = "void main(void)\n"
                                        "{\n";
const char* const colourFromVertex = "vec4 color = gl_Color;\n";
const char* const colourWhite = "vec4 color = vec4(1,1,1,1);\n";
// Passes white so that the function returns the light alone, which then scales whatever colour the
// textures have produced.
const char* const lightingModulation = "color *= calculateLightColor(vec4(1,1,1,1));\n";
// Has no line feed, so fragmentEnd follows on the same line; the semicolon is what separates the
// two statements.
const char* const fogApplication = "color = fog(color);";
const char* const fragmentEnd = "gl_FragColor = color;}\n";

// Unit-dependent lines.
void texCoordLine(std::ostream& out, int u)
{
    // The unit is part of the identifier gl_MultiTexCoord2, not an index, so it has to be fixed
    // when the text is composed and one of the eight built-in names must exist for it.
    out << "gl_TexCoord[" << u << "] = gl_MultiTexCoord" << u << ";\n";
}

void eyePlaneLines(std::ostream& out, int u)
{
    // Does by hand what fixed-function eye-linear generation does: each component is the eye-space
    // position dotted with one plane of the unit. It sets all four components, so it has to come
    // after texCoordLine for the same unit, which would otherwise overwrite the result.
    out << "gl_TexCoord[" << u << "].s = dot(ecPosition4,gl_EyePlaneS[" << u << "]);\n"
        << "gl_TexCoord[" << u << "].t = dot(ecPosition4,gl_EyePlaneT[" << u << "]);\n"
        << "gl_TexCoord[" << u << "].p = dot(ecPosition4,gl_EyePlaneR[" << u << "]);\n"
        << "gl_TexCoord[" << u << "].q = dot(ecPosition4,gl_EyePlaneQ[" << u << "]);\n";
}

void samplerDeclaration(std::ostream& out, int u)
{
    // The number in the name ties the sampler to its unit; textSample and textureModulation build
    // the same name to read it.
    out << "uniform sampler2D BaseTexture" << u << ";\n";
}

void normalMapLightingOpening(std::ostream& out, int n)
{
    // Maps the texel from 0..1 to -1..1, so (0.5, 0.5, 1) becomes the unbent normal (0, 0, 1). The
    // function body stays open for the colour locals and normalMapLightingRest.
    out << "vec4 calculateLightColor(vec4 inputColor)\n"
           "{\n"
           "vec3 normalDir = normalize(\n"
           "    texture2D(NormalMapTex, gl_TexCoord["
        << n << "].xy).xyz * 2.0 - 1.0);\n";
}

void textSample(std::ostream& out, int u)
{
    out << "vec4 textureColor = texture2D( BaseTexture" << u << ", gl_TexCoord[" << u << "].xy );\n";
}

// Adds rgb and multiplies alpha. An alpha-only glyph texture samples with rgb 0, so the text keeps
// its own colour and the glyph shapes only its opacity.
const char* const textCombination = "color.rgb = color.rgb + textureColor.rgb;\n"
                                    "color.a = color.a * textureColor.a;\n";

void textureModulation(std::ostream& out, int u)
{
    out << "color *=  texture2D( BaseTexture" << u << ", gl_TexCoord[" << u << "].xy );\n";
}

void overlaySample(std::ostream& out, int o)
{
    out << "    vec4 overlay_color = shadow2DProj(OverlayTex, gl_TexCoord[" << o << "]);\n";
}

void shadowModulation(std::ostream& out, int s)
{
    // The shadow comparison is added to .9: a result of 0 scales the colour by 0.9 and a result of
    // 1 by 1.9. The projective lookup divides by the q that eyePlaneLines wrote.
    out << "color *= .9 + shadow2DProj(ShadowMapTex, gl_TexCoord[" << s << "]);\n";
}

bool present(int unit)
{
    // -1 marks a feature without a unit.
    return unit != -1;
}

} // namespace

std::string composeVertexSource(const ShaderState& state)
{
    std::ostringstream out;
    out << header;
    // The point-sprite body is a complete main, so the source ends here and the other features of
    // the state have no effect.
    if (state.pointSprite)
    {
        out << pointSpriteVertexBody;
        return out.str();
    }
    const bool normalMapped = state.isNormalMapped();
    // The outputs go first because the functions after them assign to them. In the normal-mapped
    // case the light colours are left to the fragment stage, so none are declared here.
    if (state.lighting)
    {
        if (normalMapped)
            out << normalMapOutputs << normalMapLightingFunctions;
        else
            out << lightingOutput << (state.sunUniforms ? sunColours : lightSourceColours)
                << lightingFunctions;
    }
    out << vertexMainOpening;
    for (int unit : state.textureUnits)
        texCoordLine(out, unit);
    if (normalMapped)
        texCoordLine(out, state.normalMapUnit);
    if (present(state.specularMapUnit))
        texCoordLine(out, state.specularMapUnit);
    if (present(state.shadowUnit))
    {
        texCoordLine(out, state.shadowUnit);
        eyePlaneLines(out, state.shadowUnit);
    }
    if (present(state.overlayUnit))
    {
        texCoordLine(out, state.overlayUnit);
        eyePlaneLines(out, state.overlayUnit);
    }
    if (state.lighting)
        out << lightingCall;
    out << vertexEnd;
    return out.str();
}

std::string composeFragmentSource(const ShaderState& state)
{
    std::ostringstream out;
    out << header;
    // Stands before the point-sprite exit because that body also reads one of these samplers.
    for (int unit : state.textureUnits)
        samplerDeclaration(out, unit);
    if (state.pointSprite)
    {
        out << pointSpriteFragmentBody;
        return out.str();
    }
    const bool normalMapped = state.isNormalMapped();
    if (state.lighting)
    {
        // Mirrors the choice of outputs in composeVertexSource; both must test lighting and normal
        // mapping alike.
        out << (normalMapped ? normalMapDeclarations : lightingInput);
        if (state.sunUniforms)
            out << sunDeclarations;
    }
    if (present(state.specularMapUnit))
        out << specularMapDeclaration;
    if (present(state.shadowUnit))
        out << shadowDeclaration;
    if (present(state.overlayUnit))
        out << overlayDeclarations;
    if (state.lighting)
    {
        if (normalMapped)
        {
            normalMapLightingOpening(out, state.normalMapUnit);
            out << (state.sunUniforms ? sunColourLocals : lightSourceColours) << normalMapLightingRest;
        }
        else
            out << plainLightingFunction;
    }
    if (state.fog)
        out << fogFunction;
    out << fragmentMainOpening;
    // Text and untextured geometry start from the vertex colour. Other textured geometry starts
    // from white, so its vertex colour does not tint the textures.
    out << ((state.text || state.textureUnits.empty()) ? colourFromVertex : colourWhite);
    if (state.text)
    {
        textSample(out, state.textureUnits.empty() ? 0 : state.textureUnits.front());
        out << textCombination;
    }
    else
    {
        // Each unit multiplies the colour so far: two texels of 0.5 leave 0.25, and the order of
        // the units does not matter.
        for (int unit : state.textureUnits)
            textureModulation(out, unit);
    }
    if (state.lighting)
        out << lightingModulation;
    if (present(state.overlayUnit))
        overlaySample(out, state.overlayUnit);
    if (present(state.shadowUnit))
        shadowModulation(out, state.shadowUnit);
    // Fog is applied last, so neither light nor shadow scales the fog colour.
    if (state.fog)
        out << fogApplication;
    out << fragmentEnd;
    return out.str();
}

std::string whyNotExpressible(const ShaderState& state)
{
    // -1 passes as an absent unit; -2 and 8 are refused.
    auto outOfRange = [](int unit) { return unit != -1 && (unit < 0 || unit > maxGlslTextureUnit); };
    for (int unit : state.textureUnits)
        if (outOfRange(unit))
            return "texture unit " + std::to_string(unit) + " has no texture-coordinate set in GLSL";
    // Only the base texture matters for a point sprite, because both composers return before they
    // reach the feature units.
    if (state.pointSprite)
    {
        if (state.textureUnits.empty() || state.textureUnits.front() != 0)
            return "a point sprite needs a base texture on unit 0";
        return {};
    }
    // A normal-map unit counts only when the state is normal mapped; otherwise neither composer
    // writes it into the text.
    const int featureUnits[] = {state.isNormalMapped() ? state.normalMapUnit : -1, state.specularMapUnit,
                                state.shadowUnit, state.overlayUnit};
    for (int unit : featureUnits)
        if (outOfRange(unit))
            return "texture unit " + std::to_string(unit) + " has no texture-coordinate set in GLSL";
    return {};
}

} // namespace sceneutils
} // namespace quorvis
