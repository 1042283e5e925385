// HUD and key-help positions, the watermark without its image, and Qt's messages in the log.
#include "qtapplication/tests/ShellFixture.h"

#include "logging/testing/LogCapture.h"

#include <osgViewer/Viewer>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

using OverlaysTest = ShellTest;

// A viewer on an embedded window of that width, as the overlays see the core's.
osg::ref_ptr<osgViewer::Viewer> viewerOfWidth(int width)
{
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    // Embedded means that OSG opens no window of its own: the viewer gets a graphics context of
    // this size, from which the overlays can take their width.
    viewer->setUpViewerAsEmbeddedInWindow(0, 0, width, 200);
    return viewer;
}

TEST_F(OverlaysTest, HelpColumnStartsAt240FromTheRightOr120InNarrowWindows)
{
    // Above 300 the column starts at width - 240, so 301 gives 61 and 1024 gives 784. At 300 the
    // fixed 120 applies instead of 60, which pins the boundary.
    const std::pair<int, int> cases[] = {{300, 120}, {301, 61}, {1024, 784}, {640, 400}};
    for (const auto& [width, x] : cases)
    {
        SCOPED_TRACE(width);
        osg::ref_ptr<osgViewer::Viewer> viewer = viewerOfWidth(width);
        HelpHandler help(viewer.get());
        EXPECT_FALSE(help.isEnabled());
        help.toggleHelp();
        // Stops the test before the lines are indexed and before front() and back() are used.
        ASSERT_EQ(help.getLines().size(), 26u);
        for (std::size_t i = 0; i < help.getLines().size(); ++i)
        {
            EXPECT_EQ(help.getLines()[i].x, x);
            // Rows are 15 apart from 19 on, so the last, i = 25, lies at 394. That is below the
            // 200 high window: positions are not cut to its height.
            EXPECT_EQ(help.getLines()[i].y, 19 + 15 * int(i));
        }
        EXPECT_EQ(help.getLines().front().text, "ESC     Quit");
        EXPECT_EQ(help.getLines().back().text, "F7      Reload Logger Properties");
    }
}

TEST_F(OverlaysTest, HelpLinesStayWithoutAGraphicsContext)
{
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    HelpHandler help(viewer.get());
    help.toggleHelp();
    EXPECT_EQ(help.getLines()[3].x, 0);
    EXPECT_EQ(help.getLines()[3].y, 0);
}

TEST_F(OverlaysTest, HudPlacesItsLabelsDownTheLeftAndIgnoresNull)
{
    osg::ref_ptr<osgViewer::Viewer> viewer = viewerOfWidth(500);
    HUDHandler hud(viewer.get());
    // The test owns the labels, and the HUD is handed plain pointers to them.
    std::vector<std::unique_ptr<application::EnumStateLabel>> labels;
    for (int i = 0; i < 6; ++i)
    {
        labels.push_back(
            std::make_unique<application::EnumStateLabel>(QString::number(i), false, osg::Vec4()));
        hud.addStateLabel(labels.back().get());
        // A null after each label shows that it takes no row: if it did, the second label would be
        // at 49 instead of 34.
        hud.addStateLabel(nullptr);
    }
    EXPECT_FALSE(hud.isEnabled());
    hud.toggleHUD();
    EXPECT_TRUE(hud.isEnabled());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(labels[i]->getTextLabel().x, 10);
        EXPECT_EQ(labels[i]->getTextLabel().y, 19 + 15 * i);
    }
    EXPECT_EQ(hud.getWindowWidth(), 500);
    EXPECT_EQ(hud.getWindowHeight(), 200);
    hud.toggleHUD();
    EXPECT_FALSE(hud.isEnabled());
}

TEST_F(OverlaysTest, ResizingTheViewMovesTheHiddenHelpAndResizesTheWindowAndItsEvents)
{
    shell().getView().resize(640, 480);
    settle();
    // The pointer is kept through both resizes, and the last check reads the restored width
    // through it.
    const osg::GraphicsContext::Traits* traits = core()->getGraphicsWindow()->getTraits();
    EXPECT_EQ(traits->width, 640);
    EXPECT_EQ(traits->height, 480);
    EXPECT_EQ(shell().getGraphicsScene().sceneRect(), QRectF(0, 0, 640, 480));
    const osgGA::GUIEventAdapter* state = core()->getViewer()->getEventQueue()->getCurrentEventState();
    EXPECT_FLOAT_EQ(state->getXmax(), 639.0f); // pixels 0 to 639
    EXPECT_FLOAT_EQ(state->getYmax(), 479.0f);
    EXPECT_EQ(state->getMouseYOrientation(), osgGA::GUIEventAdapter::Y_INCREASING_UPWARDS);
    // The shell is used by other tests, which rely on the standard size, for example for the
    // flipped y of a drop.
    shell().getView().resize(viewWidth, viewHeight);
    settle();
    EXPECT_EQ(traits->width, viewWidth);
}

TEST_F(OverlaysTest, AMissingWatermarkIsAnEmptyPixmap)
{
    EXPECT_TRUE(shell().getGraphicsScene().getWaterMark().isNull());
}

TEST_F(OverlaysTest, QtMessagesReachTheQtCategoryAtTheirLevels)
{
    // Each level is compared as a complete list, so a message logged at a neighbouring level would
    // fail both there and at its own.
    logging::testing::LogCapture log({"qt"});
    qDebug("a debug line");
    qInfo("an info line");
    qWarning("a warning line");
    qCritical("a critical line");
    EXPECT_EQ(log.messages("qt", logging::LEVEL_DEBUG), std::vector<std::string>{"a debug line"});
    EXPECT_EQ(log.messages("qt", logging::LEVEL_INFO), std::vector<std::string>{"an info line"});
    EXPECT_EQ(log.messages("qt", logging::LEVEL_WARN), std::vector<std::string>{"a warning line"});
    EXPECT_EQ(log.messages("qt", logging::LEVEL_CRIT), std::vector<std::string>{"a critical line"});
}

TEST_F(OverlaysTest, QtMessagesBelowTheCategoryLevelAreDropped)
{
    // The capture sets the threshold at warning, so of the two messages below only the second is
    // logged.
    logging::testing::LogCapture log({"qt"}, logging::LEVEL_WARN);
    qDebug("quiet");
    qWarning("heard");
    EXPECT_EQ(log.all().size(), 1u);
}

} // namespace
