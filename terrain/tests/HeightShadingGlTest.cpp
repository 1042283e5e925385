// The deforming terrain shaders: they compile with the reference compiler, link in a real window on Mesa
// with every uniform active, and compose as the terrain's stencil passes intend: the loaded terrain where
// nothing changed, the deformed page where it did.
#include "platform/dt/tests/BoxTool.h"
#include "sceneutils/testing/FrameRenderer.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/tests/HeightFixture.h"

#include <osg/ClearNode>
#include <osg/DisplaySettings>
#include <osg/GL>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using sceneutils::testing::FrameRenderer;

// Shader folder with a trailing slash. Without the environment variable the path is relative to
// the working directory, so the program must then start in the source root. It is built during
// static initialization, which means the variable has to be set before launch.
const std::string SHADERS =
    std::string(std::getenv("QUORVIS_SOURCE_DIR") ? std::getenv("QUORVIS_SOURCE_DIR") : ".") +
    "/assets/data/shaders/";

// Tests get the renderer through this function because a window keeps the buffers it was created
// with: the stencil request has to come before the shared renderer is first asked for.
FrameRenderer& renderer()
{
    // The terrain's passes need a stencil buffer in the one window of this program.
    osg::DisplaySettings::instance()->setMinimumNumStencilBits(8);
    return FrameRenderer::shared();
}

// Checks the shader sources without a window or GL context. The regular and pass-through pairs are
// linked as well as compiled, so a mismatch between a vertex shader's outputs and its fragment
// shader's inputs fails here too.
TEST(TerrainShaderFiles, CompileAndLinkWithTheReferenceCompiler)
{
    // Stops the test when the tool is absent; otherwise each command below would fail and look
    // like a shader error.
    ASSERT_EQ(std::system("command -v glslangValidator >/dev/null"), 0)
        << "glslangValidator is not installed";
    const std::vector<std::string> commands = {
        "deforming_height_map/regular.vert deforming_height_map/regular.frag",
        "deforming_height_map/pass_through.vert deforming_height_map/pass_through.frag",
    };
    for (const std::string& pair : commands)
    {
        // Splits the pair at the space into vertex and fragment file, so these paths must not
        // contain spaces themselves.
        std::istringstream files(pair);
        std::string vert, frag;
        files >> vert >> frag;
        // Changes into the shader folder first because the file names are relative to it. The
        // output is thrown away, but a failure prints the whole command, which can then be run by
        // hand to see the messages.
        const std::string command =
            "cd '" + SHADERS + "' && glslangValidator -l " + vert + " " + frag + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Given alone and without -l, so this fragment shader is compiled but not linked against a
    // vertex stage.
    const std::string clump = "glslangValidator '" + SHADERS + "clump.frag' >/dev/null 2>&1";
    EXPECT_EQ(std::system(clump.c_str()), 0) << clump;
}

// Draws the terrain through a small scene: the clear node holds the view transform, which holds
// the terrain. A test changes pages, commits them and renders, then either asks the GL programs
// for their state or compares pixels. For the comparison, groundAt turns a pixel into a terrain
// point and sample gives the post buffer's value there, so the expected picture follows from the
// page's own data.
class HeightShadingTest : public HeightTest
{
protected:
    // The base class sets up first, and the ground gets its colour before it is loaded. One green
    // for the whole geometry keeps the unchanged terrain uniform, so dug soil stands out against
    // it.
    void SetUp() override
    {
        HeightTest::SetUp();
        ground = makeFlat(50.0, 0.0);
        osg::Geometry* geometry = ground->getDrawable(0)->asGeometry();
        osg::ref_ptr<osg::Vec4Array> colour = new osg::Vec4Array(1);
        (*colour)[0] = osg::Vec4(0.2f, 0.6f, 0.2f, 1.0f);
        geometry->setColorArray(colour.get(), osg::Array::BIND_OVERALL);
        load(ground);
        terrain->updateSunUniforms(osg::Vec4f(0.3f, 0.3f, 0.3f, 1.0f), osg::Vec4f(0.7f, 0.7f, 0.7f, 1.0f),
                                   osg::Vec4f(0.1f, 0.1f, 0.1f, 1.0f));
        // Looking straight down from 10 m above the middle of page (0, 0), 5 m across.
        view = new osg::MatrixTransform(osg::Matrixd::translate(-2.0, -2.0, -10.0));
        view->addChild(terrain.get());
        // Each frame starts with a clear stencil, as the application's camera clears it.
        scene = new osg::ClearNode;
        scene->setClearMask(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene->setClearColor(osg::Vec4(0, 0, 0, 1));
        scene->addChild(view.get());
        renderer().setProjection(osg::Matrixd::ortho(-2.5, 2.5, -2.5, 2.5, 1.0, 30.0));
    }
    // Undoes SetUp in reverse: the terrain leaves the view and the sun goes back to black before
    // the base class tears down, so the scene no longer holds the terrain by then.
    void TearDown() override
    {
        view->removeChild(terrain.get());
        terrain->updateSunUniforms(osg::Vec4f(0, 0, 0, 1), osg::Vec4f(0, 0, 0, 1), osg::Vec4f(0, 0, 0, 1));
        HeightTest::TearDown();
    }

    /// Terrain-local point under pixel (x, y) of the 128-pixel frame.
    static osg::Vec2d groundAt(int x, int y)
    {
        // The 0.5 picks the pixel's centre. Pixel 0 maps to 2 + (0.5 / 128 - 0.5) * 5, about
        // -0.48, and pixel 127 to about 4.48, so the frame shows page (0, 0) with a strip of its
        // neighbours on each side.
        return osg::Vec2d(2.0 + ((x + 0.5) / 128.0 - 0.5) * 5.0, 2.0 + ((y + 0.5) / 128.0 - 0.5) * 5.0);
    }
    /// A post buffer sampled bilinearly at a terrain-local point, as the shaders filter it; 0 off the pages.
    float sample(TextureUpdater::Buffer buffer, const osg::Vec2d& at) const
    {
        const gmtl::Vec3d point(at.x(), at.y(), 0.0);
        const auto* p = dynamic_cast<const OsgHeightMap*>(
            manager->getHeightMap(manager->toDynamicTerrainPageIndex(point)));
        if (!p)
            return 0.0f;
        const gmtl::Vec2d grid = p->terrainLocalCoordToGrid(point);
        // Clamping to 0..16 repeats the edge post instead of reading outside the buffer. It also
        // keeps the values non-negative, so the casts below round down.
        const double gx = std::clamp(grid[0], 0.0, 16.0), gy = std::clamp(grid[1], 0.0, 16.0);
        const uint32_t c0 = uint32_t(gx), r0 = uint32_t(gy);
        // At grid 16 there is no next post, so the last one is used twice; its fraction is 0 there
        // anyway. Elsewhere, x = 2.1 on page (0, 0) gives grid 8.4, which blends posts 8 and 9
        // with weights 0.6 and 0.4.
        const uint32_t c1 = std::min(c0 + 1, 16u), r1 = std::min(r0 + 1, 16u);
        const double fx = gx - c0, fy = gy - r0;
        const TextureUpdater& t = *p->getTextureUpdater();
        return float((1 - fx) * (1 - fy) * t.get(buffer, c0, r0) + fx * (1 - fy) * t.get(buffer, c1, r0) +
                     (1 - fx) * fy * t.get(buffer, c0, r1) + fx * fy * t.get(buffer, c1, r1));
    }
    // Adds up the absolute differences of red, green and blue, so a gain in one channel cannot
    // cancel a loss in another. Alpha is left out.
    static int difference(const osg::Image& a, const osg::Image& b, int x, int y)
    {
        int sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += std::abs(FrameRenderer::channel(a, x, y, c) - FrameRenderer::channel(b, x, y, c));
        return sum;
    }
    // Plain sum of the three channels without weights for the eye, which is enough to tell darker
    // from brighter.
    static int brightness(const osg::Image& a, int x, int y)
    {
        return FrameRenderer::channel(a, x, y, 0) + FrameRenderer::channel(a, x, y, 1) +
               FrameRenderer::channel(a, x, y, 2);
    }

    osg::ref_ptr<osg::Geode> ground;
    osg::ref_ptr<osg::MatrixTransform> view;
    osg::ref_ptr<osg::ClearNode> scene;
};

// Renders a frame with a changed page and a box that uses the dirt program, then asks the context
// whether all three programs linked and which uniforms the regular one really uses.
TEST_F(HeightShadingTest, ProgramsLinkWithEveryUniformAndEnoughTextureUnits)
{
    OsgHeightMap* p = page(0, 0);
    p->setHeight(8, 8, -0.5f, true, false, 0.0001f);
    manager->commit();
    // OSG links a program when it is first applied for drawing. This box in the middle of the view
    // gives the dirt program something to draw, so that it has a link state to ask for.
    osg::ref_ptr<osg::Geode> clump = new osg::Geode;
    clump->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(2, 2, 0.5f), 0.2f)));
    clump->getOrCreateStateSet()->setAttributeAndModes(terrain->getDirtProgram().get());
    view->addChild(clump.get());

    GLint units = 0;
    GLenum error = GL_NO_ERROR;
    bool regular = false, passThrough = false, dirt = false;
    std::vector<std::string> inactive;
    std::string infoLog;
    // GL queries need a current context, so the callback just collects results into locals; the
    // expectations follow once it has returned.
    renderer().withGlState(scene.get(),
                           [&](osg::State& state)
                           {
                               glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
                               osg::Program::PerContextProgram* pcp =
                                   manager->getHeightMapGroup()->getProgram()->getPCP(state);
                               osg::Program::PerContextProgram* original =
                                   manager->getHeightMapGroupOriginal()->getProgram()->getPCP(state);
                               osg::Program::PerContextProgram* clumpProgram =
                                   terrain->getDirtProgram()->getPCP(state);
                               regular = pcp && pcp->isLinked();
                               passThrough = original && original->isLinked();
                               dirt = clumpProgram && clumpProgram->isLinked();
                               if (pcp)
                               {
                                   pcp->getInfoLog(infoLog);
                                   // A GLSL compiler drops uniforms that do not affect the output,
                                   // and their location is then -1. A name collected here is
                                   // therefore missing, misspelled or without effect in the linked
                                   // program.
                                   for (const char* name : {"TerrainTex",
                                                            "LayerTex",
                                                            "DepthTex",
                                                            "ClayTex",
                                                            "LooseSoilTex",
                                                            "ClayNormalMapTex",
                                                            "ShadowTex",
                                                            "SoilAttributeTex",
                                                            "SoilAttributeTex2",
                                                            "SiltTex",
                                                            "SandTex",
                                                            "ClaySpecularMapTex",
                                                            "SiltNormalMapTex",
                                                            "SiltHeightMapTex",
                                                            "SiltSpecularMapTex",
                                                            "SandNormalMapTex",
                                                            "SandHeightMapTex",
                                                            "SandSpecularMapTex",
                                                            "ClayHeightMapTex",
                                                            "SoilAttributesEnabled",
                                                            "Spacing",
                                                            "GridSize",
                                                            "SunAmbient",
                                                            "SunDiffuse",
                                                            "SunSpecular",
                                                            "fogDensity",
                                                            "UseShadows",
                                                            "changedThreshold",
                                                            "changedThresholdMin",
                                                            "changedThresholdMax"})
                                       if (pcp->getUniformLocation(name) < 0)
                                           inactive.push_back(name);
                               }
                               error = glGetError();
                           });
    // Taken out before the first expectation, so the view holds nothing but the terrain again.
    view->removeChild(clump.get());
    RecordProperty("GL_MAX_TEXTURE_IMAGE_UNITS", units);
    std::cout << "GL_MAX_TEXTURE_IMAGE_UNITS " << units << std::endl;
    EXPECT_GE(units, 22) << "the terrain binds textures up to unit 21";
    EXPECT_TRUE(regular) << infoLog;
    EXPECT_TRUE(passThrough);
    EXPECT_TRUE(dirt);
    EXPECT_TRUE(inactive.empty()) << "not used by the regular shaders: "
                                  << ::testing::PrintToString(inactive);
    EXPECT_EQ(error, GLenum(GL_NO_ERROR)) << "GL error 0x" << std::hex << error << " after a frame";
}

// Compares a frame before and after digging, pixel by pixel, and lets the page's marks decide what
// each pixel must show. The page exists in both frames, so the digging is what sets them apart.
TEST_F(HeightShadingTest, TheDugPitShowsThroughTheLoadedTerrainAndNothingElseChanges)
{
    OsgHeightMap* p = page(0, 0);
    manager->commit();
    renderer().draw(scene.get()); // uploads the page's textures
    osg::ref_ptr<osg::Image> before = renderer().draw(scene.get());
    FrameRenderer::keep(*before, "terrain_before_dig");

    // A 2 m box pushed 0.5 m into the ground at the page's centre.
    manager->pushDownTerrain(dt::test::makeBox(gmtl::Vec3d(2.0, 2.0, 1.0 - 0.5), 1.0, 1.0, 1.0));
    manager->commit();
    ASSERT_NEAR(p->getHeight(8, 8), -0.5f, 1e-4);
    // Drawn twice, as for the first picture, so the changed buffers have reached the GPU before
    // the frame that is compared.
    renderer().draw(scene.get());
    osg::ref_ptr<osg::Image> after = renderer().draw(scene.get());
    FrameRenderer::keep(*after, "terrain_after_dig");
    // Marks below the mask's threshold (0.499), or no page: the loaded terrain, exactly as before (marks
    // near the threshold are left out, where the GPU's filtering may round either way). Where posts changed
    // (marks of 1): the deformed page, whose dug soil differs from the green ground by more than 60 (sum
    // over red, green and blue), darker in the pit than on the berm.
    const int THRESHOLD = 60;
    int unchanged = 0, changed = 0, deep = 0, shallow = 0;
    long deepBrightness = 0, shallowBrightness = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const osg::Vec2d at = groundAt(x, y);
            // Position within a 4 m page. floor, unlike a cast, also works left of zero: -0.48
            // becomes -0.48 + 4 = 3.52.
            const double px = at.x() - 4.0 * std::floor(at.x() / 4.0),
                         py = at.y() - 4.0 * std::floor(at.y() / 4.0);
            if (px < 0.05 || py < 0.05 || px > 3.95 || py > 3.95)
                continue; // where pages meet, either page may draw
            const float mark = sample(TextureUpdater::MARKS, at);
            // Marks from 0.45 up to 0.999 enter neither branch: they lie near the threshold or on
            // the blend between changed and unchanged posts, where no exact result can be
            // demanded.
            if (mark < 0.45f)
            {
                ++unchanged;
                EXPECT_EQ(difference(*before, *after, x, y), 0) << "pixel " << x << ", " << y;
            }
            else if (mark >= 0.999f)
            {
                ++changed;
                EXPECT_GT(difference(*before, *after, x, y), THRESHOLD) << "pixel " << x << ", " << y;
                // Splits changed pixels into pit floor and berm. Above 0.2 leaves out the
                // shallower rim of the pit; exactly 0 means that no post contributing to the
                // sample was lowered, so its marks come from raised soil. Values in between are
                // not used for the brightness comparison.
                const float depth = sample(TextureUpdater::DEPTH, at);
                if (depth > 0.2f)
                {
                    ++deep;
                    deepBrightness += brightness(*after, x, y);
                }
                else if (depth == 0.0f)
                {
                    ++shallow;
                    shallowBrightness += brightness(*after, x, y);
                }
            }
        }
    // The loop would pass without checking anything if no pixel fell into a class, so these
    // minimum counts make sure that both kinds were really seen.
    EXPECT_GT(unchanged, 1000);
    EXPECT_GT(changed, 1000);
    // ASSERT rather than EXPECT, because deep and shallow are divisors in the averages below and
    // must not be 0.
    ASSERT_GT(deep, 100);
    ASSERT_GT(shallow, 100);
    EXPECT_LT(deepBrightness / deep, shallowBrightness / shallow) << "the pit floor is darker than the berm";
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
