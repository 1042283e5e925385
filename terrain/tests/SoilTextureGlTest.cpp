// Soil images on a real GL context (Mesa under Xvfb): the legacy internal format uploads and the pixels
// reach the shader, and after clear a frame reads no soil texture at all.
#include "terrain/tests/SoilPageFixture.h"

#include "sceneutils/testing/FrameRenderer.h"
#include "terrain/OsgSoilAttributeMap.h"

#include <osg/Geometry>
#include <osg/Program>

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

class SoilTextureGlTest : public SoilPageTest
{
};

// Fills the window with the part of the attribute image that `index` paints.
void drawPageRectangle(NodeHeightPage& page, float extentS, float extentT)
{
    osg::ref_ptr<osg::Geometry> quad = osg::createTexturedQuadGeometry(
        osg::Vec3(-1, -1, 0), osg::Vec3(2, 0, 0), osg::Vec3(0, 2, 0), 0.0f, 0.0f, extentS, extentT);
    page.addDrawable(quad.get());
    osg::ref_ptr<osg::Program> program = new osg::Program;
    program->addShader(new osg::Shader(osg::Shader::VERTEX, VERTEX));
    program->addShader(new osg::Shader(osg::Shader::FRAGMENT, FRAGMENT));
    quad->getOrCreateStateSet()->setAttributeAndModes(program.get());
    quad->getOrCreateStateSet()->addUniform(new osg::Uniform("SoilAttributeTex", 8));
}

TEST_F(SoilTextureGlTest, PaintedBlockReachesTheShaderAndClearLeavesNothingBound)
{
    FrameRenderer& renderer = FrameRenderer::shared();
    renderer.setProjection(osg::Matrixd::ortho(-1, 1, -1, 1, -1, 1));
    const dt::DynamicTerrainPageIndex index(0, 0);
    osg::ref_ptr<NodeHeightPage> height = heightPage(index);
    auto& page = dynamic_cast<OsgSoilAttributeMap&>(*soil->getOrCreateSoilAttributeMap(index));
    ASSERT_TRUE(page.getTexturesAssociated());
    for (uint32_t r = 0; r < page.getNumRows(); ++r)
        for (uint32_t c = 0; c < page.getNumColumns(); ++c)
            setPost(page, c, r, {layer(0.6f, 0.3f, 0.1f, 2.0f, 0.0f)});
    soil->updateAttributeImage(index);
    soil->updateMaps();

    const SoilAttributeMapImage& image = *soil->getAttributeImage(index);
    drawPageRectangle(*height, float(page.getNumColumns()) / float(image.getImageWidth()),
                      float(page.getNumRows()) / float(image.getImageHeight()));
    osg::ref_ptr<osg::Image> frame = renderer.draw(height.get());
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
    frame = renderer.draw(height.get());
    EXPECT_EQ(height->getStateSet()->getTextureAttribute(8, osg::StateAttribute::TEXTURE), nullptr);
    EXPECT_NE(FrameRenderer::channel(*frame, 64, 64, 0), 153) << "no soil image bound any more";
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
