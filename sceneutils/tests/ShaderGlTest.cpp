// Generated programs on a real OpenGL context (Mesa under Xvfb in CI): they link, and they draw what the
// fixed-function pipeline or the programs' own formulas say they should.
#include "sceneutils/GlslSource.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/testing/FrameRenderer.h"
#include "sceneutils/tests/SceneFixtures.h"
#include "sceneutils/tests/ShaderCombinations.h"

#include <osg/GLExtensions>
#include <osg/Light>
#include <osg/LightModel>
#include <osg/LightSource>
#include <osg/Material>
#include <osg/ShapeDrawable>
#include <osg/Texture2D>
#include <osgText/Text>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace quorvis::sceneutils;
using quorvis::sceneutils::testing::FrameRenderer;

namespace
{

// Gives the tests the generator's own program construction, with a cache apart from the process-wide one.
class ProgramFactory : public ShaderGenerator
{
public:
    ProgramFactory() : ShaderGenerator(-1) {}
    using ShaderGenerator::getOrCreateProgram;
};

FrameRenderer& renderer()
{
    return FrameRenderer::shared();
}

osg::ref_ptr<osg::Texture2D> solidTexture(const osg::Vec4ub& texel)
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    std::copy(texel.ptr(), texel.ptr() + 4, image->data());
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(image);
    texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::NEAREST);
    texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::NEAREST);
    return texture;
}

// A smooth colour ramp, linearly filtered: texture coordinates that differ in the last bit between the
// pipelines then change a texel by far less than one 8-bit step, where a hard-edged checker would flip it.
osg::ref_ptr<osg::Texture2D> rampTexture()
{
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(8, 8, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            unsigned char* p = image->data(x, y);
            p[0] = static_cast<unsigned char>(120 + 16 * x);
            p[1] = static_cast<unsigned char>(100 + 20 * y);
            p[2] = static_cast<unsigned char>(60 + 8 * (x + y));
            p[3] = 255;
        }
    osg::ref_ptr<osg::Texture2D> texture = new osg::Texture2D(image);
    texture->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    texture->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    return texture;
}

struct LightSetup
{
    osg::Vec4 position, ambient, diffuse, specular;
    float constant = 1.0f, linear = 0.0f;
};

// Light 0 at an eye-space position (the view matrix is the identity), light-model ambient 0.
osg::ref_ptr<osg::Group> litRoot(const LightSetup& setup)
{
    osg::ref_ptr<osg::Group> root = new osg::Group;
    osg::ref_ptr<osg::LightSource> source = new osg::LightSource;
    osg::Light* light = source->getLight();
    light->setLightNum(0);
    light->setPosition(setup.position);
    light->setAmbient(setup.ambient);
    light->setDiffuse(setup.diffuse);
    light->setSpecular(setup.specular);
    light->setConstantAttenuation(setup.constant);
    light->setLinearAttenuation(setup.linear);
    light->setQuadraticAttenuation(0.0f);
    osg::StateSet* state = root->getOrCreateStateSet();
    source->setStateSetModes(*state, osg::StateAttribute::ON);
    osg::ref_ptr<osg::LightModel> model = new osg::LightModel;
    model->setAmbientIntensity(osg::Vec4(0, 0, 0, 1));
    model->setLocalViewer(true);
    state->setAttributeAndModes(model);
    state->setMode(GL_LIGHTING, osg::StateAttribute::ON);
    root->addChild(source);
    return root;
}

osg::ref_ptr<osg::Material> material(const osg::Vec4& ambient, const osg::Vec4& diffuse,
                                     const osg::Vec4& specular)
{
    osg::ref_ptr<osg::Material> m = new osg::Material;
    m->setColorMode(osg::Material::OFF);
    m->setAmbient(osg::Material::FRONT_AND_BACK, ambient);
    m->setDiffuse(osg::Material::FRONT_AND_BACK, diffuse);
    m->setSpecular(osg::Material::FRONT_AND_BACK, specular);
    m->setEmission(osg::Material::FRONT_AND_BACK, osg::Vec4(0, 0, 0, 1));
    return m;
}

// A 2 x 2 quad facing the eye at depth `depth`, white vertex colours, coordinates on units 0 and 1.
osg::ref_ptr<osg::Geode> facingQuad(float depth)
{
    osg::ref_ptr<osg::Geometry> quad = test::makeQuad(osg::Vec3(-1, -1, -depth), 2.0f);
    quad->setTexCoordArray(1, quad->getTexCoordArray(0));
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    colours->push_back(osg::Vec4(1, 1, 1, 1));
    quad->setColorArray(colours, osg::Array::BIND_OVERALL);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(quad);
    return geode;
}

struct Rgb
{
    double r, g, b;
};

void expectPixel(const osg::Image& frame, const Rgb& expected, int tolerance, const std::string& what)
{
    const int x = frame.s() / 2, y = frame.t() / 2;
    const double e[3] = {expected.r, expected.g, expected.b};
    for (int c = 0; c < 3; ++c)
    {
        const int want = static_cast<int>(std::lround(std::clamp(e[c], 0.0, 1.0) * 255.0));
        EXPECT_NEAR(FrameRenderer::channel(frame, x, y, c), want, tolerance) << what << " channel " << c;
    }
}

const osg::Matrixd orthoProjection = osg::Matrixd::ortho(-1.5, 1.5, -1.5, 1.5, 1.0, 11.0);

} // namespace

TEST(ShaderGl, EveryCombinationCompilesAndLinks)
{
    osg::ref_ptr<ProgramFactory> factory = new ProgramFactory;
    std::map<std::string, osg::ref_ptr<osg::Program>> programs;
    for (ShaderState state : test::allShaderCombinations())
    {
        state.key = makeShaderKey(state);
        programs.emplace(state.key, factory->getOrCreateProgram(state));
    }
    std::vector<std::string> failures;
    float version = 0.0f;
    osg::ref_ptr<osg::Group> empty = new osg::Group;
    renderer().withGlState(empty.get(),
                           [&](osg::State& state)
                           {
                               version = state.get<osg::GLExtensions>()->glVersion;
                               for (auto& [key, program] : programs)
                               {
                                   program->apply(state);
                                   osg::Program::PerContextProgram* linked = program->getPCP(state);
                                   if (!linked || !linked->isLinked())
                                   {
                                       std::string log;
                                       if (linked)
                                           linked->getInfoLog(log);
                                       failures.push_back(key + ": " + log);
                                   }
                               }
                               state.get<osg::GLExtensions>()->glUseProgram(0);
                               state.setLastAppliedProgramObject(nullptr);
                           });
    EXPECT_GE(version, 3.0f) << "the generated programs need OpenGL 3.0 with the compatibility profile";
    EXPECT_EQ(failures, std::vector<std::string>{});
}

// Where the generated formulas are the fixed-function ones (no specular, no fog, light-model ambient 0, a
// positional light), both pipelines light per vertex and modulate by the same texel: the frames may differ
// only by rounding of the interpolated colours to 8 bits, one step each way.
TEST(ShaderGl, LitTexturedModelMatchesFixedFunction)
{
    auto build = []
    {
        osg::ref_ptr<osg::Group> root =
            litRoot({osg::Vec4(3, 2, 1, 1), osg::Vec4(0.3f, 0.3f, 0.3f, 1), osg::Vec4(0.9f, 0.85f, 0.8f, 1),
                     osg::Vec4(0, 0, 0, 1), 1.0f, 0.05f});
        osg::ref_ptr<osg::Geode> model = new osg::Geode;
        model->addDrawable(new osg::ShapeDrawable(new osg::Sphere(osg::Vec3(0, 0, -6), 1.8f)));
        osg::StateSet* state = model->getOrCreateStateSet();
        state->setTextureAttributeAndModes(0, rampTexture());
        state->setAttributeAndModes(
            material(osg::Vec4(0.4f, 0.4f, 0.4f, 1), osg::Vec4(0.8f, 0.7f, 0.9f, 1), osg::Vec4(0, 0, 0, 1)));
        root->addChild(model);
        return std::make_pair(root, model);
    };
    renderer().setProjection(osg::Matrixd::perspective(40.0, 1.0, 1.0, 20.0));
    auto [fixedRoot, fixedModel] = build();
    osg::ref_ptr<osg::Image> fixed = renderer().draw(fixedRoot.get());
    auto [generatedRoot, generatedModel] = build();
    ShaderGenerator::instance()->process(generatedModel.get(), generatedRoot.get(), false, true, false,
                                         false);
    osg::ref_ptr<osg::Image> generated = renderer().draw(generatedRoot.get());
    FrameRenderer::keep(*fixed, "lit_textured_fixed_function");
    FrameRenderer::keep(*generated, "lit_textured_generated");

    int worst = 0, lit = 0;
    for (int y = 0; y < fixed->t(); ++y)
        for (int x = 0; x < fixed->s(); ++x)
            for (int c = 0; c < 3; ++c)
            {
                const int a = FrameRenderer::channel(*fixed, x, y, c),
                          b = FrameRenderer::channel(*generated, x, y, c);
                worst = std::max(worst, std::abs(a - b));
                lit += c == 0 && a > 20;
            }
    EXPECT_GT(lit, 2000) << "the model was not drawn";
    EXPECT_LE(worst, 1);
    RecordProperty("worst_channel_difference", worst);
}

// Lighting without a normal map, quad vertices placed symmetrically about the light so that every vertex
// (and so every pixel) carries the same colour: att * (diffuse * N.L + ambient) + att * specular * (N.L)^128.
TEST(ShaderGl, SpecularAndSunColoursFollowTheFormula)
{
    const LightSetup light{osg::Vec4(0, 0, 94, 1),
                           osg::Vec4(0.4f, 0.4f, 0.4f, 1),
                           osg::Vec4(1, 1, 1, 1),
                           osg::Vec4(1, 0.5f, 0.25f, 1),
                           1.0f,
                           0.01f};
    const osg::Vec4 ma(0.2f, 0.2f, 0.2f, 1), md(0.5f, 0.3f, 0.2f, 1), ms(0.6f, 0.6f, 0.6f, 1);
    const double distance = std::sqrt(1.0 + 1.0 + 100.0 * 100.0);
    const double nDotL = 100.0 / distance;
    const double attenuation = 1.0 / (1.0 + 0.01 * distance);
    auto expected = [&](const osg::Vec4& la, const osg::Vec4& ld, const osg::Vec4& ls)
    {
        auto term = [&](int c)
        {
            return attenuation * (md[c] * ld[c] * nDotL + ma[c] * la[c]) +
                   attenuation * ms[c] * ls[c] * std::pow(nDotL, 128.0);
        };
        return Rgb{term(0), term(1), term(2)};
    };

    renderer().setProjection(orthoProjection);
    for (bool sun : {false, true})
    {
        osg::ref_ptr<osg::Group> root = litRoot(light);
        osg::ref_ptr<osg::Geode> quad = facingQuad(6.0f);
        quad->getOrCreateStateSet()->setAttributeAndModes(material(ma, md, ms));
        const osg::Vec4 sa(0.1f, 0.3f, 0.1f, 1), sd(0.6f, 0.9f, 0.3f, 1), ss(0.2f, 0.2f, 1, 1);
        if (sun)
        {
            root->getOrCreateStateSet()->addUniform(new osg::Uniform("SunAmbient", sa));
            root->getStateSet()->addUniform(new osg::Uniform("SunDiffuse", sd));
            root->getStateSet()->addUniform(new osg::Uniform("SunSpecular", ss));
        }
        root->addChild(quad);
        ShaderGenerator::instance()->process(quad.get(), root.get(), false, true, false, false);
        osg::ref_ptr<osg::Image> frame = renderer().draw(root.get());
        FrameRenderer::keep(*frame, sun ? "specular_sun" : "specular_light0");
        expectPixel(*frame,
                    sun ? expected(sa, sd, ss) : expected(light.ambient, light.diffuse, light.specular), 2,
                    sun ? "sun" : "light 0");
    }
}

// Fog only: the texel mixed towards light 0's diffuse colour by exp2(-density^2 z^2 log2 e), where z is the
// window depth over w: 0.5 for a quad half-way between the orthographic near and far planes.
TEST(ShaderGl, FogFollowsTheFormula)
{
    const osg::Vec4 fogColour(0.2f, 0.4f, 0.6f, 1);
    osg::ref_ptr<osg::Group> root =
        litRoot({osg::Vec4(0, 0, 0, 1), osg::Vec4(0, 0, 0, 1), fogColour, osg::Vec4(0, 0, 0, 1)});
    root->getOrCreateStateSet()->addUniform(new osg::Uniform("fogDensity", 2.0f));
    osg::ref_ptr<osg::Geode> quad = facingQuad(6.0f);
    quad->getOrCreateStateSet()->setTextureAttributeAndModes(0, solidTexture(osg::Vec4ub(200, 100, 50, 255)));
    root->addChild(quad);
    ShaderGenerator::instance()->process(quad.get(), root.get(), false, false, false, true);
    renderer().setProjection(orthoProjection);
    osg::ref_ptr<osg::Image> frame = renderer().draw(root.get());
    FrameRenderer::keep(*frame, "fog");

    const double z = 0.5, density = 2.0;
    const double f = std::exp2(-density * density * z * z * 1.442695);
    auto mix = [f](double fog, double texel) { return fog * (1.0 - f) + texel * f; };
    expectPixel(*frame, {mix(0.2, 200 / 255.0), mix(0.4, 100 / 255.0), mix(0.6, 50 / 255.0)}, 2, "fog");
}

// Normal-mapped lighting with a flat normal map: the tangent-space light and eye directions at the quad's
// centre are (0, 0, N.L) and (0, 0, N.E); the texel is lit by ambient + diffuse + specular^0.8.
TEST(ShaderGl, NormalMapLightingFollowsTheFormula)
{
    const LightSetup light{osg::Vec4(0, 0, -4, 1), osg::Vec4(0.1f, 0.1f, 0.1f, 1),
                           osg::Vec4(0.5f, 0.4f, 0.3f, 1), osg::Vec4(0.2f, 0.3f, 0.1f, 1)};
    osg::ref_ptr<osg::Group> root = litRoot(light);
    osg::ref_ptr<osg::Geode> quad = facingQuad(6.0f);
    osg::StateSet* state = quad->getOrCreateStateSet();
    state->setTextureAttributeAndModes(0, solidTexture(osg::Vec4ub(200, 150, 250, 255)));
    state->setTextureAttributeAndModes(1, solidTexture(osg::Vec4ub(128, 128, 255, 255)));
    state->addUniform(new osg::Uniform("NormalMapTex", 1));
    root->addChild(quad);
    ShaderGenerator::instance()->process(quad.get(), root.get(), false, true, true, false);
    renderer().setProjection(orthoProjection);
    osg::ref_ptr<osg::Image> frame = renderer().draw(root.get());
    FrameRenderer::keep(*frame, "normal_map");

    const double lz = 2.0 / std::sqrt(6.0);  // vertex (±1, ±1, -6), light at (0, 0, -4)
    const double ez = 6.0 / std::sqrt(38.0); // eye at the origin
    const osg::Vec3d n = osg::Vec3d(128 / 255.0 * 2 - 1, 128 / 255.0 * 2 - 1, 1.0) /
                         osg::Vec3d(128 / 255.0 * 2 - 1, 128 / 255.0 * 2 - 1, 1.0).length();
    const double diffuse = lz * n.z();
    const osg::Vec3d l(0, 0, lz);
    const osg::Vec3d reflected = -l + n * (2.0 * (n * l));
    const double specular = std::pow(std::clamp(reflected * osg::Vec3d(0, 0, ez), 0.0, 1.0), 0.8);
    const double texel[3] = {200 / 255.0, 150 / 255.0, 250 / 255.0};
    auto term = [&](int c)
    { return texel[c] * (light.ambient[c] + light.diffuse[c] * diffuse + light.specular[c] * specular); };
    expectPixel(*frame, {term(0), term(1), term(2)}, 2, "normal map");
}

// The overlay sample does not change the colour, and its shadow texture is not also bound as a base texture
// (which GL refuses to draw: two sampler types on one unit).
TEST(ShaderGl, OverlayLeavesTheColourAlone)
{
    auto draw = [](bool overlay)
    {
        osg::ref_ptr<osg::Group> root = new osg::Group;
        osg::ref_ptr<osg::Geode> quad = facingQuad(6.0f);
        osg::StateSet* state = quad->getOrCreateStateSet();
        state->setTextureAttributeAndModes(0, solidTexture(osg::Vec4ub(90, 180, 30, 255)));
        if (overlay)
        {
            osg::ref_ptr<osg::Texture2D> depth = new osg::Texture2D;
            depth->setTextureSize(4, 4);
            depth->setInternalFormat(GL_DEPTH_COMPONENT);
            depth->setSourceFormat(GL_DEPTH_COMPONENT);
            depth->setSourceType(GL_FLOAT);
            depth->setShadowComparison(true);
            root->getOrCreateStateSet()->setTextureAttributeAndModes(2, depth);
            root->getStateSet()->addUniform(new osg::Uniform("OverlayTex", 2));
        }
        root->addChild(quad);
        ShaderGenerator::instance()->process(quad.get(), root.get(), false, false, false, false);
        renderer().setProjection(orthoProjection);
        return renderer().draw(root.get());
    };
    osg::ref_ptr<osg::Image> plain = draw(false), withOverlay = draw(true);
    FrameRenderer::keep(*withOverlay, "overlay");
    expectPixel(*plain, {90 / 255.0, 180 / 255.0, 30 / 255.0}, 1, "plain");
    expectPixel(*withOverlay, {90 / 255.0, 180 / 255.0, 30 / 255.0}, 1, "overlay");
}

// Text keeps drawing once its (shared, shader-based) state set carries the generated text program.
TEST(ShaderGl, TextStillDrawsWithTheGeneratedProgram)
{
    osg::ref_ptr<osg::Geode> label = new osg::Geode;
    osg::ref_ptr<osgText::Text> text = new osgText::Text;
    text->setText("HHHH");
    text->setCharacterSize(0.8f);
    text->setAlignment(osgText::Text::CENTER_CENTER);
    text->setPosition(osg::Vec3(0, 0, -6));
    text->setColor(osg::Vec4(1, 1, 1, 1));
    label->addDrawable(text);
    ShaderGenerator::instance()->process(label.get(), false, false, false, false);
    ASSERT_EQ(
        dynamic_cast<const osg::Program*>(text->getStateSet()->getAttribute(osg::StateAttribute::PROGRAM))
            ->getName(),
        "shader_t0_text");
    renderer().setProjection(orthoProjection);
    osg::ref_ptr<osg::Image> frame = renderer().draw(label.get());
    FrameRenderer::keep(*frame, "text");
    // osgText assigns its own shared state set when it is set up; drawing must not bring that back.
    EXPECT_EQ(
        dynamic_cast<const osg::Program*>(text->getStateSet()->getAttribute(osg::StateAttribute::PROGRAM))
            ->getName(),
        "shader_t0_text");
    int drawn = 0;
    for (int y = 0; y < frame->t(); ++y)
        for (int x = 0; x < frame->s(); ++x)
            drawn += FrameRenderer::channel(*frame, x, y, 0) > 128;
    EXPECT_GT(drawn, 50);
}
