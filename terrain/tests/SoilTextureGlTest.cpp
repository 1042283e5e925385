// Soil images on a real GL context (Mesa under Xvfb): the legacy internal format uploads and reaches a
// shader, a clear leaves nothing bound, and the terrain's own page shader shows the soil of each page.
#include "terrain/tests/SoilPageFixture.h"

#include "platform/dt/SoilProfile.h"
#include "sceneutils/testing/FrameRenderer.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/OsgSoilAttributeMap.h"

#include <osg/Geometry>
#include <osg/io_utils>
#include <osg/MatrixTransform>
#include <osg/Program>
#include <osg/ValueObject>
#include <osgDB/ReadFile>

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

const char* const VERTEX = "void main() { gl_Position = ftransform(); gl_TexCoord[0] = gl_MultiTexCoord0; }";
const char* const FRAGMENT = "uniform sampler2D SoilAttributeTex;\n"
                             "void main() { gl_FragColor = texture2D(SoilAttributeTex, gl_TexCoord[0].xy); }";

/// A quad filling the window, textured like the height page (its state set) with the page's rectangle of
/// its block's attribute image.
osg::ref_ptr<osg::Geode> pageRectangle(OsgHeightMap& page, float extentS, float extentT)
{
    osg::ref_ptr<osg::Geometry> quad = osg::createTexturedQuadGeometry(
        osg::Vec3(-1, -1, 0), osg::Vec3(2, 0, 0), osg::Vec3(0, 2, 0), 0.0f, 0.0f, extentS, extentT);
    osg::ref_ptr<osg::Program> program = new osg::Program;
    program->addShader(new osg::Shader(osg::Shader::VERTEX, VERTEX));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, FRAGMENT));
    quad->getOrCreateStateSet()->setAttributeAndModes(program.get());
    quad->getOrCreateStateSet()->addUniform(new osg::Uniform("SoilAttributeTex", 8));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(quad.get());
    geode->setStateSet(page.getOrCreateStateSet());
    return geode;
}

/// Mean colour (0..255) of an image, or of a rectangle of a frame.
osg::Vec3 meanColour(const osg::Image& image, int x0, int y0, int x1, int y1)
{
    osg::Vec3 sum;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const osg::Vec4 c = image.getColor(x, y);
            sum += osg::Vec3(c.r(), c.g(), c.b()) * 255.0f;
        }
    return sum / float((x1 - x0) * (y1 - y0));
}

osg::Vec3 meanColour(const std::string& file)
{
    osg::ref_ptr<osg::Image> image = osgDB::readRefImageFile(file);
    EXPECT_TRUE(image.valid()) << file;
    return image ? meanColour(*image, 0, 0, image->s(), image->t()) : osg::Vec3();
}

class SoilTextureGlTest : public SoilPageTest
{
protected:
    void TearDown() override
    {
        SoilPageTest::TearDown();
        dt::SoilProfile::useBuiltIn();
    }
    FrameRenderer& renderer = FrameRenderer::shared();
};

TEST_F(SoilTextureGlTest, PaintedBlockReachesTheShaderAndClearLeavesNothingBound)
{
    renderer.setProjection(osg::Matrixd::ortho(-1, 1, -1, 1, -1, 1));
    const dt::DynamicTerrainPageIndex index(0, 0);
    osg::ref_ptr<OsgHeightMap> height = heightPage(index);
    auto& page = dynamic_cast<OsgSoilAttributeMap&>(*soil->getOrCreateSoilAttributeMap(index));
    ASSERT_TRUE(page.getTexturesAssociated());
    for (uint32_t r = 0; r < page.getNumRows(); ++r)
        for (uint32_t c = 0; c < page.getNumColumns(); ++c)
            setPost(page, c, r, {layer(0.6f, 0.3f, 0.1f, 2.0f, 0.0f)});
    soil->updateAttributeImage(index);
    soil->updateMaps();

    const SoilAttributeMapImage& image = *soil->getAttributeImage(index);
    osg::ref_ptr<osg::Geode> rectangle =
        pageRectangle(*height, float(page.getNumColumns()) / float(image.getImageWidth()),
                      float(page.getNumRows()) / float(image.getImageHeight()));
    osg::ref_ptr<osg::Image> frame = renderer.draw(rectangle.get());
    FrameRenderer::keep(*frame, "soil_page_rectangle");
    EXPECT_NEAR(FrameRenderer::channel(*frame, 64, 64, 0), 153, 2);
    EXPECT_NEAR(FrameRenderer::channel(*frame, 64, 64, 1), 76, 2);
    EXPECT_NEAR(FrameRenderer::channel(*frame, 64, 64, 2), 25, 2);

    // Repainted and uploaded again, then cleared before the next frame: the texture leaves the page.
    soil->setSoilDrawMode(SoilDrawMode::Mass);
    soil->updateAttributeImage(index);
    soil->updateMaps();
    dt::DynamicTerrainManager::instance()->clear();
    soil->updateMaps();
    frame = renderer.draw(rectangle.get());
    EXPECT_EQ(height->getStateSet()->getTextureAttribute(8, osg::StateAttribute::TEXTURE), nullptr);
    EXPECT_NE(FrameRenderer::channel(*frame, 64, 64, 0), 153) << "no soil image bound any more";
}

// Two neighbouring pages over ground whose soil codes select the clay and the sand profile, dug a little
// so that the deformed pages are drawn, seen from above with the terrain's page shader: each page's mean
// colour lies nearer the mean of its own soil texture than of the other.
TEST_F(SoilTextureGlTest, PagesShowTheSoilTheirGroundSelects)
{
    ASSERT_TRUE(dt::SoilProfile::load(std::string(std::getenv("QUORVIS_SOURCE_DIR")) +
                                      "/assets/data/soil/soilProfiles.xml"));
    const std::pair<short, double> grounds[] = {{2, 2.0}, {3, 6.0}}; // code, centre x
    for (const auto& [code, x] : grounds)
    {
        osg::ref_ptr<osg::Geode> ground = makeFlat(2.0, 0.0);
        ground->setUserValue("SMC", code);
        osg::ref_ptr<osg::MatrixTransform> place =
            new osg::MatrixTransform(osg::Matrix::translate(x, 2.0, 0.0));
        place->addChild(ground.get());
        load(place);
    }
    const dt::DynamicTerrainPageIndex clayPage(0, 0), sandPage(1, 0);
    for (const dt::DynamicTerrainPageIndex& index : {clayPage, sandPage})
    {
        OsgHeightMap& page = *heightPage(index);
        soil->getOrCreateSoilAttributeMap(index);
        for (uint32_t r = 0; r < page.getNumRows(); ++r)
            for (uint32_t c = 0; c < page.getNumColumns(); ++c)
                page.setHeight(c, r, page.getHeight(c, r) - 0.02f, true, true, 0.0f);
    }
    heights->commit();
    ASSERT_TRUE(
        dynamic_cast<OsgSoilAttributeMap&>(*soil->getSoilAttributeMap(sandPage)).getTexturesAssociated());

    osg::ref_ptr<HeightMapGroup> group = heights->getHeightMapGroup();
    osg::Uniform* enabled = group->getOrCreateStateSet()->getUniform("SoilAttributesEnabled");
    ASSERT_NE(enabled, nullptr);
    enabled->set(true);
    group->updateSunUniforms(osg::Vec4f(1, 1, 1, 1), osg::Vec4f(0, 0, 0, 1), osg::Vec4f(0, 0, 0, 1));
    // The terrain's thresholds, over the drawn pages only.
    osg::ref_ptr<osg::Group> scene = new osg::Group;
    scene->setStateSet(terrain->getStateSet());
    scene->addChild(group.get());
    // x 0 to 8 m across the window, y -2 to 6 m, looking down.
    renderer.setProjection(osg::Matrixd::ortho(0, 8, -2, 6, -100, 100));
    renderer.draw(scene.get());
    soil->updateMaps();
    osg::ref_ptr<osg::Image> frame = renderer.draw(scene.get());
    FrameRenderer::keep(*frame, "soil_clay_and_sand_pages");
    enabled->set(false);

    // Pages (0, 0) and (1, 0) cover window pixels x 0-63 and 64-127, y 32-95; a margin keeps the shared
    // border posts out.
    const osg::Vec3 clayArea = meanColour(*frame, 8, 40, 56, 88),
                    sandArea = meanColour(*frame, 72, 40, 120, 88);
    const osg::Vec3 clay = meanColour("soil/clay/clay.jpeg"), sand = meanColour("soil/sand/sand.jpeg");
    SCOPED_TRACE(testing::Message() << "clay area " << clayArea << ", sand area " << sandArea
                                    << ", clay texture " << clay << ", sand texture " << sand);
    EXPECT_LT((clayArea - clay).length(), (clayArea - sand).length());
    EXPECT_LT((sandArea - sand).length(), (sandArea - clay).length());
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
