// The soil attribute picker in the shell: presses and drags on the view pick the soil column under the
// cursor (counted from the top of the view) and fill the table with it.
#include "platform/application/Application.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "plugin/testing/ShellFixture.h"
#include "terrain/TerrainManager.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTextStream>

#include <osg/Geode>
#include <osg/Geometry>

using namespace quorvis;

namespace
{

// The height used in viewPixel and the height of the scene handed to the plug-in have to agree:
// the picker flips y back with the latter, so different heights would shift the picked line.
constexpr int viewWidth = 1024;
constexpr int viewHeight = 768;

// Formats the way the plug-in does, for expected values that have no short literal.
QString streamText(double value)
{
    QString text;
    QTextStream(&text) << value;
    return text;
}

// The shell, the ground and the soil page are built once and shared by the tests; before each test
// the picker is chosen again.
class SoilAttributePickerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        application::Application::instance();
        terrain::TerrainManager::instance();
        application::Application::instance()->createDigUpdateCallback();
        // The order of the names matters: actions[0] is the picker's action and actions[1] the
        // joystick's, and picker() takes the first loaded plug-in.
        actions = plugin::testing::loadTools(
            {"libquorvis_soil_attribute_picker_widget_plugin.so", "libquorvis_joystick_widget_plugin.so"});
        // Ground from -8 to 12 m each way, the camera 40 m above (2, 2) looking down, north up.
        osg::ref_ptr<osg::Geode> ground = new osg::Geode();
        ground->addDrawable(
            osg::createTexturedQuadGeometry(osg::Vec3(-8, -8, 0), osg::Vec3(20, 0, 0), osg::Vec3(0, 20, 0)));
        application::Application::instance()->getSceneData()->addChild(ground);
        // With y as the up direction, ground with a larger y appears higher on the view, which is
        // what lets the tests tell a correct pick from a mirrored one.
        camera()->setViewMatrixAsLookAt(osg::Vec3d(2, 2, 40), osg::Vec3d(2, 2, 0), osg::Vec3d(0, 1, 0));
        makeSoilPage();
    }
    // trigger() toggles a checkable action. An action still checked from the previous test is
    // therefore switched off first, as a single trigger would leave the picker unchosen.
    void SetUp() override
    {
        ASSERT_NE(actions[0], nullptr);
        ASSERT_NE(table(), nullptr);
        // Chosen afresh, so that it is the current tool.
        if (actions[0]->isChecked())
            actions[0]->trigger();
        actions[0]->trigger();
    }

    static osg::Camera* camera() { return application::Application::instance()->getViewer()->getCamera(); }
    static QTableWidget* table() { return picker()->getWidget()->findChild<QTableWidget*>(); }
    static widget::plugin::WidgetPlugin* picker()
    {
        return plugin::testing::testShell().getWidgetPluginLoader().getPlugins().front();
    }
    static application::plugin::MouseHandlerPlugin* mouse()
    {
        // Casts across from the WidgetPlugin base to the QObject base of the same object;
        // qobject_cast then finds the mouse interface through Q_INTERFACES.
        return qobject_cast<application::plugin::MouseHandlerPlugin*>(dynamic_cast<QObject*>(picker()));
    }
    static QString value(int row) { return table()->item(row, 1)->text(); }

    // The page under (2, 2): its northern half (y from 2.5 m on) has a clay-rich top layer over two
    // others, the southern half one sandy layer.
    static void makeSoilPage()
    {
        dt::SoilAttributeMapManager* soil =
            dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
        ASSERT_NE(soil, nullptr);
        dt::SoilAttributeMap* page =
            soil->getOrCreateSoilAttributeMap(soil->toDynamicTerrainPageIndex(gmtl::Vec3d(2, 2, 0)));
        ASSERT_NE(page, nullptr);
        for (uint32_t r = 0; r < page->getNumRows(); ++r)
            for (uint32_t c = 0; c < page->getNumColumns(); ++c)
            {
                dt::SoilAttributePost& post = page->getPost(c, r);
                // Layers already in the post would add to the ones below and spoil the layer count
                // the tests expect.
                post.clear();
                // Rows run north from the page's origin, so this is the ground y of row r.
                const double y = page->getOrigin()[1] + r * page->getSpacingY();
                if (y >= 2.5)
                {
                    // The tests read this layer back: the first argument, 0.315, as "31.5" in row
                    // 0, the fifth, 0.25, as "25" in row 6 and the last, 0.3, as the length "0.3"
                    // in row 17.
                    post.addSegmentToBottom(
                        dt::SoilAttributeSegment(0.315f, 0.4f, 0.285f, 0.5f, 0.25f, 0.3f));
                    post.addSegmentToBottom(dt::SoilAttributeSegment(0.2f, 0.4f, 0.4f, 0.5f, 0.5f, 1.0f));
                    post.addSegmentToBottom(dt::SoilAttributeSegment(0.1f, 0.2f, 0.7f, 0.5f, 0.9f, 2.0f));
                }
                else
                    post.addSegmentToBottom(dt::SoilAttributeSegment(0.05f, 0.15f, 0.8f, 0.2f, 0.5f, 1.5f));
                post.setPostArea(page->getSpacingX() * page->getSpacingY());
            }
        // A copy to compare picks with, taken once the page is filled. The northern posts all get
        // the same layers and area, so one of them can stand for a pick anywhere well inside that
        // half.
        northPost = page->getPost(8, page->getNumRows() - 2);
    }

    // The view pixel (y down) that shows a ground point.
    static QPoint viewPixel(const osg::Vec3d& world)
    {
        // OSG multiplies a row vector from the left, so the matrices apply in reading order: view,
        // projection, window.
        const osg::Matrixd toWindow = camera()->getViewMatrix() * camera()->getProjectionMatrix() *
                                      camera()->getViewport()->computeWindowMatrix();
        const osg::Vec3d window = world * toWindow;
        return QPoint(int(window.x()), viewHeight - 1 - int(window.y()));
    }
    // Sends the release as well, so the drag flag does not stay set for later moves or for the
    // next test.
    static void press(const QPoint& at)
    {
        QGraphicsScene scene(0, 0, viewWidth, viewHeight);
        QMouseEvent event(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        mouse()->handleMousePressEvent(&event, &scene);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        mouse()->handleMouseReleaseEvent(&release, &scene);
    }
    static void move(const QPoint& at)
    {
        QGraphicsScene scene(0, 0, viewWidth, viewHeight);
        // The event reports the left button as held even after a release. The handler does not
        // read it, so only the picker's own flag decides whether this move picks.
        QMouseEvent event(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        mouse()->handleMouseMoveEvent(&event, &scene);
    }

    static inline std::vector<QAction*> actions;
    static inline dt::SoilAttributePost northPost;
};

TEST_F(SoilAttributePickerTest, TableHasTheTwentyAttributesAndZeroValues)
{
    ASSERT_EQ(table()->rowCount(), 20);
    ASSERT_EQ(table()->columnCount(), 2);
    EXPECT_EQ(table()->horizontalHeaderItem(0)->text(), "Attribute");
    EXPECT_EQ(table()->horizontalHeaderItem(1)->text(), "Value");
    EXPECT_EQ(table()->item(0, 0)->text(), "Clay (%)");
    EXPECT_EQ(table()->item(8, 0)->text(), "Cohesion (Pa)");
    EXPECT_EQ(table()->item(19, 0)->text(), "Loose Soil Length (m)");
    // A cell from the middle of the table stands for the others, since addRow gives all of them
    // the same flags.
    EXPECT_FALSE(table()->item(3, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(picker()->getText(), "Soil Attribute Picker");
}

TEST_F(SoilAttributePickerTest, PressFillsTheRowsWithTheColumnUnderTheCursor)
{
    // North of the view's middle row: a mirrored pick would read the sandy south.
    press(viewPixel(osg::Vec3d(2, 3.5, 0)));
    const dt::SoilAttributeSegment& top = northPost.getTopSegment();
    // A literal rather than streamText, so the percentage scaling and the number format are
    // checked independently of the helper.
    EXPECT_EQ(value(0), "31.5");
    EXPECT_EQ(value(1), streamText(double(top.getSiltPercentage() * 100.0f)));
    EXPECT_EQ(value(6), "25");
    EXPECT_EQ(value(8), streamText(double(top.getCohesion() * 1000.0f)));
    EXPECT_EQ(value(9), streamText(double(top.getBulkDryDensity())));
    EXPECT_EQ(value(15), streamText(double(top.getWetMass())));
    EXPECT_EQ(value(17), "0.3");
    EXPECT_EQ(value(18), "3") << "three layers";
    EXPECT_EQ(value(19), streamText(double(northPost.getLooseSoilLength())));

    // The sandy half has one layer with 0.05 clay, hence "5" and a count of "1".
    press(viewPixel(osg::Vec3d(2, 0.5, 0)));
    EXPECT_EQ(value(0), "5");
    EXPECT_EQ(value(18), "1");
    press(viewPixel(osg::Vec3d(2, 3.5, 0)));
    EXPECT_EQ(value(0), "31.5") << "each pick writes all twenty rows from the first";
}

// Builds its own press and release, because press() would end the drag before the move.
TEST_F(SoilAttributePickerTest, DragPicksUntilTheRelease)
{
    QGraphicsScene scene(0, 0, viewWidth, viewHeight);
    const QPoint north = viewPixel(osg::Vec3d(2, 3.5, 0)), south = viewPixel(osg::Vec3d(2, 0.5, 0));
    QMouseEvent down(QEvent::MouseButtonPress, north, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    mouse()->handleMousePressEvent(&down, &scene);
    move(south);
    EXPECT_EQ(value(0), "5");
    QMouseEvent up(QEvent::MouseButtonRelease, south, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    mouse()->handleMouseReleaseEvent(&up, &scene);
    // Over the northern half a pick would write "31.5", so the "5" from the south shows that the
    // flag was cleared.
    move(north);
    EXPECT_EQ(value(0), "5") << "no pick after the release";
}

TEST_F(SoilAttributePickerTest, NoHitKeepsTheValuesAndNoSoilEmptiesThem)
{
    // Fills the table first, so that kept values and emptied ones can be told apart.
    press(viewPixel(osg::Vec3d(2, 3.5, 0)));
    ASSERT_EQ(value(0), "31.5");
    press(QPoint(0, 0));
    EXPECT_EQ(value(0), "31.5") << "nothing under the view's corner";

    // This point lies on the ground quad, so the pick does hit something, but no soil is found
    // there and the clearing branch runs.
    press(viewPixel(osg::Vec3d(-6, -6, 0)));
    for (int row = 0; row < 20; ++row)
        EXPECT_TRUE(value(row).isEmpty()) << row;
    EXPECT_EQ(table()->item(0, 0)->text(), "Clay (%)") << "the names stay";
}

// The value from the south is set first; either a press or a drag that got through would replace
// it with the north's "31.5".
TEST_F(SoilAttributePickerTest, PressWhileAnotherToolIsActiveDoesNothing)
{
    press(viewPixel(osg::Vec3d(2, 0.5, 0)));
    ASSERT_EQ(value(0), "5");
    actions[1]->trigger(); // the joystick panel's action: the picker is no longer the current tool
    press(viewPixel(osg::Vec3d(2, 3.5, 0)));
    move(viewPixel(osg::Vec3d(2, 3.5, 0)));
    EXPECT_EQ(value(0), "5");
    // Switches the joystick's action off again, leaving the tool bar as the next test expects it.
    actions[1]->trigger();
}

} // namespace
