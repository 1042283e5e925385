/*
 * Composes shader texts from ShaderState values and compares them with literal texts, reference
 * files or telling fragments. Most cases switch on a few features and look for their traces in the
 * vertex and fragment source. The last two tests guard the limits: which states are refused, and
 * that a shader key never stands for two different programs.
 */
#include "sceneutils/GlslSource.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/tests/SceneFixtures.h"
#include "sceneutils/tests/ShaderCombinations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace quorvis::sceneutils;
using quorvis::sceneutils::test::readFile;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

std::filesystem::path dataDir()
{
    // An absolute path from the build, so that the program also runs outside ctest (a compiler cache
    // may make __FILE__ relative).
    return GLSL_TEST_DATA_DIR;
}

// Both stages start with these lines; the compatibility extension keeps built-ins such as
// gl_Vertex and gl_ModelViewMatrix usable in version 130.
const char* const header = "#version 130\n#extension GL_ARB_compatibility : enable\n";

} // namespace

TEST(GlslSource, PlainStateIsHeaderMainAndVertexColour)
{
    const ShaderState plain;
    EXPECT_EQ(composeVertexSource(plain),
              std::string(header) +
                  "void main(void)\n{\n   vec4 ecPosition4 = gl_ModelViewMatrix * gl_Vertex;\n"
                  "   vec3 ecPosition3 = ecPosition4.xyz / ecPosition4.w;\n"
                  "   gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n"
                  "   gl_FrontColor = gl_Color;\n}");
    // Without textures the fragment colour is the interpolated vertex colour, unlike the textured
    // case, which starts from white.
    EXPECT_EQ(composeFragmentSource(plain),
              std::string(header) + "void main(void)\n{\nvec4 color = gl_Color;\ngl_FragColor = color;}\n");
}

// Reference texts composed independently from the fragment table.
TEST(GlslSource, MatchesReferenceTexts)
{
    ShaderState litFog;
    litFog.textureUnits = {0, 1};
    litFog.lighting = litFog.fog = true;

    // Gives every map a unit of its own (0, 2, 3, 7 and 6), so that a mix-up of two units shows in
    // the text.
    ShaderState normalMapped;
    normalMapped.textureUnits = {0};
    normalMapped.normalMapUnit = 2;
    normalMapped.normalMapping = true;
    normalMapped.specularMapUnit = 3;
    normalMapped.shadowUnit = 7;
    normalMapped.overlayUnit = 6;
    normalMapped.lighting = normalMapped.sunUniforms = normalMapped.fog = true;

    ShaderState text;
    text.textureUnits = {0};
    text.text = text.fog = true;

    const std::pair<const char*, ShaderState> cases[] = {
        {"lit_fog_t01", litFog}, {"normalmap_sun_all", normalMapped}, {"text_fog", text}};
    // Each name stands for a pair of files, .vert and .frag, and is printed on failure to tell the
    // cases apart.
    for (const auto& [name, state] : cases)
    {
        EXPECT_EQ(composeVertexSource(state), readFile(dataDir() / (std::string(name) + ".vert"))) << name;
        EXPECT_EQ(composeFragmentSource(state), readFile(dataDir() / (std::string(name) + ".frag"))) << name;
    }
}

TEST(GlslSource, TexturesStartFromWhiteAndFogJoinsTheEnd)
{
    ShaderState state;
    // Unit 1 is left out on purpose: sampler and coordinate index must follow the unit number 2,
    // not the texture's place in the list.
    state.textureUnits = {0, 2};
    state.fog = true;
    const std::string fragment = composeFragmentSource(state);
    // White is neutral in a product, so the first texture passes unchanged and the second
    // multiplies it. Fog comes after all textures, so it acts on the final colour.
    EXPECT_THAT(fragment, HasSubstr("vec4 color = vec4(1,1,1,1);\n"
                                    "color *=  texture2D( BaseTexture0, gl_TexCoord[0].xy );\n"
                                    "color *=  texture2D( BaseTexture2, gl_TexCoord[2].xy );\n"));
    EXPECT_THAT(fragment, Not(HasSubstr("gl_Color")));
    EXPECT_THAT(fragment, EndsWith("color = fog(color);gl_FragColor = color;}\n"));
}

TEST(GlslSource, SunUniformsFeedTheLightColours)
{
    for (bool normalMapped : {false, true})
    {
        ShaderState state;
        state.lighting = true;
        state.normalMapping = normalMapped;
        // Set in both rounds, but it has an effect only while normal mapping is on.
        state.normalMapUnit = 1;
        state.sunUniforms = true;
        const std::string vertex = composeVertexSource(state);
        const std::string fragment = composeFragmentSource(state);
        EXPECT_THAT(
            fragment,
            HasSubstr("uniform vec4 SunAmbient;\nuniform vec4 SunDiffuse;\nuniform vec4 SunSpecular;\n"));
        // The two stages are searched as one text, so the check holds whichever of them computes
        // the light colours; that may differ with normal mapping.
        EXPECT_THAT(vertex + fragment, Not(HasSubstr("gl_LightSource[0].ambient")));
        state.sunUniforms = false;
        EXPECT_THAT(composeVertexSource(state) + composeFragmentSource(state),
                    HasSubstr("vec4 AmbientColor  = gl_LightSource[0].ambient;\n"));
    }
}

TEST(GlslSource, PointSpriteLeavesEveryOtherFeatureOut)
{
    ShaderState sprite;
    sprite.textureUnits = {0};
    sprite.pointSprite = true;
    // Starts as a copy, so the two states differ only in the extra features, and equal texts prove
    // that these leave no trace.
    ShaderState loaded = sprite;
    loaded.lighting = loaded.fog = true;
    loaded.shadowUnit = 7;
    loaded.overlayUnit = 4;
    EXPECT_EQ(composeVertexSource(loaded), composeVertexSource(sprite));
    EXPECT_EQ(composeFragmentSource(loaded), composeFragmentSource(sprite));
    // The coordinate comes from gl_PointCoord, which runs across the sprite, instead of an
    // interpolated gl_TexCoord.
    EXPECT_THAT(composeFragmentSource(sprite),
                EndsWith("uniform sampler2D BaseTexture0;\nvoid main(void)\n{\n"
                         "   gl_FragColor = texture(BaseTexture0,gl_PointCoord) * "
                         "gl_Color;\n}\n"));
}

TEST(GlslSource, InexpressibleStatesAreNamed)
{
    ShaderState high;
    high.textureUnits = {0, 8};
    // Unit 7 is used as a shadow unit in other tests here, while 8 is refused, and the answer
    // names the unit at fault.
    EXPECT_THAT(whyNotExpressible(high), HasSubstr("unit 8"));
    ShaderState shadow;
    shadow.shadowUnit = 9;
    EXPECT_THAT(whyNotExpressible(shadow), HasSubstr("unit 9"));
    ShaderState normalOff;
    normalOff.normalMapUnit = 11; // not used when normal mapping is off
    EXPECT_EQ(whyNotExpressible(normalOff), "");
    ShaderState sprite;
    sprite.pointSprite = true;
    // A point sprite samples BaseTexture0, so a state with a texture on unit 1 alone gives it
    // nothing to read.
    sprite.textureUnits = {1};
    EXPECT_THAT(whyNotExpressible(sprite), HasSubstr("unit 0"));
}

// A key names one program: two states with the same key must compose the same texts.
TEST(GlslSource, EqualKeysMeanEqualSources)
{
    std::map<std::string, std::pair<std::string, std::string>> byKey;
    for (const ShaderState& state : test::allShaderCombinations())
    {
        ASSERT_EQ(whyNotExpressible(state), "");
        const auto sources = std::make_pair(composeVertexSource(state), composeFragmentSource(state));
        // emplace keeps the entry that is already there, so the first state with a key supplies
        // the texts and every later one is compared with them.
        const auto [it, inserted] = byKey.emplace(makeShaderKey(state), sources);
        if (!inserted)
        {
            EXPECT_EQ(it->second, sources) << it->first;
        }
    }
    ShaderState twelve, oneTwo;
    // Written one after the other, the units 0 and 12 read "012", just like 0, 1 and 2. Refusing
    // two-digit units keeps such keys unambiguous.
    twelve.textureUnits = {0, 12};
    oneTwo.textureUnits = {0, 1, 2};
    EXPECT_FALSE(whyNotExpressible(twelve).empty()); // never gets the "shader_t012" program
}
