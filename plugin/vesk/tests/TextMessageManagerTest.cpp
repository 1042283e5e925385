/*
 * Tests the on-screen text manager through its scene graph nodes, its countdown and a rendered
 * frame. The manager is a single shared instance, reached anew in each test through the fixture.
 * Setting a text or band changes the nodes at once, while the position and the remaining time
 * change only in update, so tests call it with a chosen frame length. The helpers dig the band's
 * geometry out of the graph to compare its vertices and colour.
 */
#include "plugin/vesk/tests/VeskFixture.h"
#include "sceneutils/testing/FrameRenderer.h"

#include <osg/Depth>
#include <osg/Geode>

#include <vector>

using namespace quorvis;
using namespace quorvis::plugin::vesk;
using test::VeskFixture;

namespace
{

using TextMessageManagerTest = VeskFixture;

// The band's vertices in the content transform's frame (its first child), empty without a band.
std::vector<osg::Vec3> bandVertices(TextMessageManager& manager)
{
    std::vector<osg::Vec3> vertices;
    osg::Group* content = manager.getContentTransform();
    // The text is always one child, so fewer than two children means that there is no band.
    if (content->getNumChildren() < 2)
        return vertices;
    // The band comes before the text among the children.
    auto* band = dynamic_cast<sceneutils::SimpleGeometryGenerator*>(content->getChild(0));
    if (!band)
        return vertices;
    auto* geode = band->getChild(0)->asGeode();
    auto* geometry = geode->getDrawable(0)->asGeometry();
    auto* array = static_cast<const osg::Vec3Array*>(geometry->getVertexArray());
    vertices.assign(array->begin(), array->end());
    return vertices;
}

// Needs a band to be present: the background pointer is followed without a check.
osg::Vec4 bandColour(TextMessageManager& manager)
{
    auto* band = manager.getBackground();
    auto* geometry = band->getChild(0)->asGeode()->getDrawable(0)->asGeometry();
    return static_cast<const osg::Vec4Array*>(geometry->getColorArray())->front();
}

TEST_F(TextMessageManagerTest, HangsItsHudUnderTheSceneRootWithTheTextSettings)
{
    TextMessageManager* manager = TextMessageManager::instance();
    EXPECT_EQ(manager, TextMessageManager::instance());
    osg::Group* root = application::Application::instance()->getSceneData().get();
    // The chain checked from here on is projection, model view, position, content; each is the
    // first child of the one before.
    ASSERT_TRUE(root->containsNode(manager->getProjection()));
    EXPECT_EQ(manager->getProjection()->getName(), "Text HUD Projection");
    auto* modelView = dynamic_cast<osg::MatrixTransform*>(manager->getProjection()->getChild(0));
    ASSERT_NE(modelView, nullptr);
    EXPECT_EQ(modelView->getName(), "Text HUD Model View Matrix");
    // An absolute frame ignores the transforms inherited from above, so the text stays put when
    // the view moves.
    EXPECT_EQ(modelView->getReferenceFrame(), osg::Transform::ABSOLUTE_RF);
    EXPECT_EQ(modelView->getChild(0), manager->getPositionTransform());
    EXPECT_EQ(manager->getPositionTransform()->getName(), "Text Position");
    EXPECT_EQ(manager->getPositionTransform()->getChild(0), manager->getContentTransform());

    osgText::Text* text = manager->getText();
    EXPECT_FLOAT_EQ(text->getCharacterHeight(), 12.0f);
    EXPECT_EQ(text->getAlignment(), osgText::Text::CENTER_CENTER);
    EXPECT_EQ(text->getColor(), osg::Vec4(1, 1, 1, 1));
    EXPECT_TRUE(text->getText().empty());

    const osg::StateSet* state = manager->getContentTransform()->getStateSet();
    // Only the ON bit is tested, so override or protected flags in the mode do not matter.
    EXPECT_EQ(state->getMode(GL_DEPTH_TEST) & osg::StateAttribute::ON, 0u);
    EXPECT_EQ(state->getBinNumber(), 11);
    EXPECT_EQ(state->getBinName(), "RenderBin");
    EXPECT_EQ(state->getRenderBinMode(), osg::StateSet::USE_RENDERBIN_DETAILS);
    EXPECT_NE(state->getAttribute(osg::StateAttribute::PROGRAM), nullptr);
}

TEST_F(TextMessageManagerTest, PlacesTheTextByWindowFractionsAtTheNextRefresh)
{
    TextMessageManager* manager = TextMessageManager::instance();
    // A frame length of zero refreshes the placement without using up any display time.
    manager->update(0.0);
    // The default is the middle of the window: half of 1024 is 512 and half of 768 is 384.
    EXPECT_EQ(manager->getPositionTransform()->getMatrix().getTrans(), osg::Vec3d(512, 384, -1));
    // One unit is one pixel here, with the origin in the lower left corner.
    const osg::Matrixd ortho = osg::Matrixd::ortho2D(0, 1024, 0, 768);
    EXPECT_EQ(manager->getProjection()->getMatrix(), ortho);

    manager->setTextPosition(0.25, 0.75);
    // Setting the position alone moves nothing yet; the old place holds until the next update.
    EXPECT_EQ(manager->getPositionTransform()->getMatrix().getTrans(), osg::Vec3d(512, 384, -1));
    manager->update(0.0);
    // 0.25 of 1024 is 256 and 0.75 of 768 is 576.
    EXPECT_EQ(manager->getPositionTransform()->getMatrix().getTrans(), osg::Vec3d(256, 576, -1));
    manager->centerText();
    manager->update(0.0);
    EXPECT_EQ(manager->getPositionTransform()->getMatrix().getTrans(), osg::Vec3d(512, 384, -1));
}

// (seconds given, frame length, frames until the text is gone; 0: never within ten frames)
struct Timeout
{
    double seconds;
    double frame;
    int framesShown;
};

TEST_F(TextMessageManagerTest, CountsTheDisplayTimeDown)
{
    // With 2.5 seconds and frames of 1 second the time runs 1.5, 0.5, then out in frame 3. For
    // 1.0005 the 0.0005 left after the first frame already counts as over, so the text goes in
    // frame 1. Zero and -1 both mean no time limit.
    for (const Timeout& t : {Timeout{5.0, 1.0, 5}, Timeout{1.0005, 1.0, 1}, Timeout{0.0005, 1.0, 1},
                             Timeout{2.5, 1.0, 3}, Timeout{-1.0, 1.0, 0}, Timeout{0.0, 1.0, 0}})
    {
        SCOPED_TRACE(t.seconds);
        TextMessageManager* manager = TextMessageManager::instance();
        manager->setText("timed", true, t.seconds);
        // Stays 0 when the text outlasts all ten frames, matching the 0 used in the table.
        int gone = 0;
        for (int frame = 1; frame <= 10 && gone == 0; ++frame)
        {
            manager->update(t.frame);
            if (shownText().empty())
                gone = frame;
        }
        EXPECT_EQ(gone, t.framesShown);
        if (gone != 0)
        {
            EXPECT_TRUE(bandVertices(*manager).empty()) << "the band goes with the text";
            // An expired countdown returns to -1, the same value as a text without a limit.
            EXPECT_EQ(manager->getSecondsLeft(), -1.0);
        }
        // The cases share one manager, and the unlimited ones leave their text showing.
        manager->clearText();
    }
}

TEST_F(TextMessageManagerTest, BandCoversTheLinesAtTheFontResolution)
{
    TextMessageManager* manager = TextMessageManager::instance();
    manager->setText("one\ntwo\nthree", true);
    // The band reaches three line heights, one for each line of the text, above and below the
    // centre, so its full height is twice h.
    const float h = 3.0f * float(manager->getText()->getFontHeight());
    // Two triangles, 10000 units wide in total, with the centre at the origin.
    const std::vector<osg::Vec3> expected{{-5000, -h, 0}, {-5000, h, 0}, {5000, -h, 0},
                                          {-5000, h, 0},  {5000, h, 0},  {5000, -h, 0}};
    EXPECT_EQ(bandVertices(*manager), expected);
    EXPECT_EQ(manager->getContentTransform()->getNumChildren(), 2u);

    // Leaving out the background argument removes the band of the earlier text.
    manager->setText("plain");
    EXPECT_TRUE(bandVertices(*manager).empty());
    EXPECT_EQ(manager->getContentTransform()->getNumChildren(), 1u);
    EXPECT_EQ(shownText(), "plain");
}

TEST_F(TextMessageManagerTest, BackgroundColourAppliesToTheNextBandOnly)
{
    TextMessageManager* manager = TextMessageManager::instance();
    EXPECT_EQ(manager->getBackground(), nullptr);
    manager->setText("first", true);
    EXPECT_EQ(bandColour(*manager), osg::Vec4(0, 0, 0, 1));
    manager->setBackgroundColor(1.0, 0.5, 0.25);
    // The new colour is only remembered; the band already on show keeps its black.
    EXPECT_EQ(bandColour(*manager), osg::Vec4(0, 0, 0, 1));
    manager->setText("second", true);
    // Alpha is 1 because the three-component call gives none.
    EXPECT_EQ(bandColour(*manager), osg::Vec4(1.0f, 0.5f, 0.25f, 1.0f));

    manager->setTextColor(gmtl::Vec4d(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(manager->getText()->getColor(), osg::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    manager->setTextFontSize(30.0f);
    EXPECT_FLOAT_EQ(manager->getText()->getCharacterHeight(), 30.0f);
}

TEST_F(TextMessageManagerTest, ClearTextRemovesTextAndBand)
{
    TextMessageManager* manager = TextMessageManager::instance();
    manager->setText("shown", true, 5.0);
    manager->clearText();
    EXPECT_EQ(shownText(), "");
    // The five seconds given above must be cancelled together with the text.
    EXPECT_EQ(manager->getSecondsLeft(), -1.0);
    EXPECT_TRUE(bandVertices(*manager).empty());
    // A later frame must neither bring the text back nor trip over the cancelled countdown.
    manager->update(1.0);
    EXPECT_EQ(shownText(), "");
}

TEST_F(TextMessageManagerTest, DrawsTheTextCentredOnItsBand)
{
    using sceneutils::testing::FrameRenderer;
    TextMessageManager* manager = TextMessageManager::instance();
    // A pure blue band under the white text lets the red channel alone tell the text from
    // everything else.
    manager->setBackgroundColor(0.0, 0.0, 1.0);
    manager->setTextFontSize(96.0f);
    manager->setText("HELLO", true);
    // Needed before drawing, since the placement is applied in update.
    manager->update(0.0);
    osg::ref_ptr<osg::Image> frame = FrameRenderer::shared().draw(manager->getProjection());
    FrameRenderer::keep(*frame, "vesk_text");
    // Text pixels carry red; the band and the empty frame have none.
    const int size = frame->s();
    int count = 0;
    double sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (FrameRenderer::channel(*frame, x, y, 0) > 120)
            {
                ++count;
                sumX += x;
                sumY += y;
            }
    ASSERT_GT(count, 20) << "the text";
    // The mean position of the red pixels is the text's centre, which may be off by up to 3
    // pixels.
    EXPECT_NEAR(sumX / count, size / 2.0, 3.0) << "centred across";
    EXPECT_NEAR(sumY / count, size / 2.0, 3.0) << "centred up and down";
    // Pixel column 2 lies at the left edge, well away from the text: strong blue and almost no red
    // means band, not glyph.
    EXPECT_GT(FrameRenderer::channel(*frame, 2, size / 2, 2), 200) << "the band reaches the edge";
    EXPECT_LT(FrameRenderer::channel(*frame, 2, size / 2, 0), 50);
}

} // namespace
