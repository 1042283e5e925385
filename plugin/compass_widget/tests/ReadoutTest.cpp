// The per-frame side: heading, status read-out and its pick, the overlay's placement; the rose widget.
#include "plugin/compass_widget/CompassWidget.h"
#include "plugin/compass_widget/PanelNumbers.h"
#include "plugin/compass_widget/tests/CompassFixture.h"
#include "utils/CoreConfiguration.h"

#include <QCheckBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/MatrixTransform>
#include <osg/Projection>
#include <osgViewer/Viewer>

#include <cmath>

using namespace quorvis;
using namespace quorvis::plugin::compass_widget;
using namespace quorvis::plugin::compass_widget::test;

namespace
{

const QChar degree(186);

// Places the shared viewer's camera. The second argument is a direction from the eye, not a target
// point, and need not have unit length. The up vector must not be parallel to it, hence the Y axis
// as up in calls that look straight down.
void look(const osg::Vec3d& eye, const osg::Vec3d& direction, const osg::Vec3d& up = osg::Vec3d(0, 0, 1))
{
    application::Application::instance()->getViewer()->getCamera()->setViewMatrixAsLookAt(
        eye, eye + direction, up);
}

void expectNear(const osg::Vec3d& actual, const osg::Vec3d& expected)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "component " << i;
}

// Searches depth first, the node itself before its children, and returns the first match, or null
// when no node has the name.
osg::Node* findNamed(osg::Node* node, const std::string& name)
{
    if (node->getName() == name)
        return node;
    if (osg::Group* group = node->asGroup())
        for (unsigned i = 0; i < group->getNumChildren(); ++i)
            if (osg::Node* found = findNamed(group->getChild(i), name))
                return found;
    return nullptr;
}

// Adds a simulated pointer to the fixture. Positions are window coordinates counted from the top
// left of a 1024 x 768 scene, which exists only during the call.
class ReadoutTest : public CompassTest
{
protected:
    void moveMouse(int x, int y)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QGraphicsScene scene(0, 0, 1024, 768);
        mouse()->handleMouseMoveEvent(&move, &scene);
    }
};

// Heading is counted clockwise from +Y: +X gives 90 and -X gives 270. The direction (1, 1, -1)
// still gives 45 because its downward part does not count. Looking straight down leaves no
// horizontal part, and 90 is expected then.
TEST_F(ReadoutTest, HeadingFollowsTheHorizontalViewDirection)
{
    const struct
    {
        osg::Vec3d direction;
        osg::Vec3d up;
        double degrees;
    } cases[] = {
        {{0, 1, 0}, {0, 0, 1}, 0.0},    {{1, 0, 0}, {0, 0, 1}, 90.0},  {{0, -1, 0}, {0, 0, 1}, 180.0},
        {{-1, 0, 0}, {0, 0, 1}, 270.0}, {{1, 1, -1}, {0, 0, 1}, 45.0}, {{0, 0, -1}, {0, 1, 0}, 90.0},
    };
    for (const auto& c : cases)
    {
        look(osg::Vec3d(3, 4, 5), c.direction, c.up);
        frames()->frameUpdate();
        const QString label = find<QLabel>("orientationLabel")->text();
        ASSERT_TRUE(label.startsWith("Orientation (deg): ")) << label.toStdString();
        // The prefix checked above is 19 characters long, so the number starts at index 19.
        EXPECT_NEAR(label.mid(19).toDouble(), c.degrees, 1e-5) << label.toStdString();
    }
}

TEST_F(ReadoutTest, StatusReadOutOverADialogHasNoCursorPart)
{
    choose("Terrain Local");
    // The pointer position has to be stored before the dialog appears; (20, 20) then lies inside
    // the 100 x 100 proxy set up below.
    moveMouse(20, 20);
    // A dialog over the view under the stored pointer position.
    QGraphicsScene dialogs;
    QGraphicsProxyWidget* proxy = dialogs.addWidget(new QWidget());
    proxy->setGeometry(QRectF(0, 0, 100, 100));
    QGraphicsView view(&dialogs);
    view.setGeometry(0, 0, 200, 200);
    view.setSceneRect(0, 0, 200, 200);
    view.show();

    look(osg::Vec3d(1.5, -2.25, 10), osg::Vec3d(1, 0, 0));
    frames()->frameUpdate();
    // Each coordinate is right-aligned in nine characters and the heading in six, so the text
    // keeps its columns while numbers change. Looking along +X gives 90.
    EXPECT_EQ(status().toStdString(), "Camera: (     1.50,     -2.25,     10.00), Heading (deg):  90.00");
}

// The camera hangs 100 units above the ground with +Y up on the screen, so north is at the top.
// Ground on that side only makes a row counted from the wrong edge hit nothing.
TEST_F(ReadoutTest, CursorPartNamesThePointUnderThePointerCountedFromTheTop)
{
    // Ground only north of the camera: the upper half of the view shows it, the lower half shows nothing.
    osg::ref_ptr<osg::Geode> ground = new osg::Geode();
    // The quad spans x from -500 to 500 and y from 1 to 501 at height 0, which gives the bounds
    // for the cursor's y and z below.
    osg::ref_ptr<osg::Geometry> quad =
        osg::createTexturedQuadGeometry(osg::Vec3(-500, 1, 0), osg::Vec3(1000, 0, 0), osg::Vec3(0, 500, 0));
    ground->addDrawable(quad);
    application::Application::instance()->getSceneData()->addChild(ground);
    choose("Terrain Local");
    look(osg::Vec3d(0, 0, 100), osg::Vec3d(0, 0, -1), osg::Vec3d(0, 1, 0));

    // Row 150 is well above the middle row, 384. Its mirror image, 768 - 150 = 618, is tried
    // afterwards.
    moveMouse(512, 150);
    frames()->frameUpdate();
    const QString upper = status();
    EXPECT_TRUE(upper.contains(", Cursor: (")) << upper.toStdString();
    const QStringList cursor = upper.section(", Cursor: (", 1).section(")", 0, 0).split(",");
    ASSERT_EQ(cursor.size(), 3);
    EXPECT_GT(cursor[1].toDouble(), 1.0) << "north of the camera";
    EXPECT_NEAR(cursor[2].toDouble(), 0.0, 0.01);

    moveMouse(512, 768 - 150);
    frames()->frameUpdate();
    EXPECT_FALSE(status().contains("Cursor")) << "the mirrored row shows no ground";
    // The scene is shared by all tests of the program, so the ground has to go or later read-outs
    // could find a point on it.
    application::Application::instance()->getSceneData()->removeChild(ground);
}

// With the camera at local zero, every system must show the terrain origin, 45 north and 7 east.
// The UTM and MGRS rows agree with each other: 342369 and 4984896 end in 42369 and 84896, the
// digits after the square letters LQ.
TEST_F(ReadoutTest, EverySystemFormatsTheCameraAsTheChooserSays)
{
    look(osg::Vec3d(0, 0, 0), osg::Vec3d(0, 1, 0));
    const struct
    {
        const char* system;
        QString camera;
    } cases[] = {
        {"GDC degrees", "  45.000000,    7.000000,     0.00"},
        {"GDC deg:min:sec",
         "  45" + QString(degree) + " 0' 0.00\",    7" + QString(degree) + " 0' 0.00\",     0.00"},
        {"UTM", "32N 342369 4984896"},
        {"MGRS", "32TLQ4236984896"},
        {"Terrain Local", "     0.00,      0.00,      0.00"},
    };
    for (const auto& c : cases)
    {
        choose(c.system);
        frames()->frameUpdate();
        EXPECT_EQ(status().section("), Heading", 0, 0), "Camera: (" + c.camera) << c.system;
    }
    choose("GCC");
    frames()->frameUpdate();
    // The first two numbers can be checked against the longitude: their ratio is the tangent of 7
    // degrees, about 0.1228.
    EXPECT_TRUE(status().startsWith("Camera: (4483917.44,  550555.83, 4487348.41)"))
        << status().toStdString();
}

TEST_F(ReadoutTest, UtmZoneBelowTenIsPaddedAndDmsTextHasItsFields)
{
    // Longitude -159 lies in zone 4, since (-159 + 180) / 6 is 3.5 and zones count from 1. The
    // fixture puts the usual origin back before the next test.
    dt::DynamicTerrainManager::instance()->setGeodeticOrigin(20.0, -159.0, 0.0, dt::TerrainProjection::FLAT);
    choose("UTM");
    look(osg::Vec3d(0, 0, 0), osg::Vec3d(1, 0, 0));
    frames()->frameUpdate();
    EXPECT_TRUE(status().startsWith("Camera: ( 4N ")) << status().toStdString();

    EXPECT_EQ(dmsText(12.5), "  12" + QString(degree) + "30' 0.00\"");
    EXPECT_EQ(dmsText(-33.75), " -33" + QString(degree) + "45' 0.00\"");
    EXPECT_EQ(dmsText(-0.5), "  -0" + QString(degree) + "30' 0.00\"");
}

// Writes a marker into the label and looks whether a frame replaces it. The first frame after the
// setup uses up the pending change, so the second has nothing new to show.
TEST_F(ReadoutTest, ReadOutIsRefreshedOnlyAfterAChange)
{
    choose("Terrain Local");
    look(osg::Vec3d(1, 2, 3), osg::Vec3d(0, 1, 0));
    frames()->frameUpdate();
    auto* label = find<QLabel>("compassStatusLabel");
    label->setText("stale");
    frames()->frameUpdate();
    EXPECT_EQ(label->text(), "stale") << "same view, no pointer move, same system";
    choose("GDC degrees");
    frames()->frameUpdate();
    EXPECT_TRUE(label->text().startsWith("Camera: (  45.")) << "a new system rewrites it at the next frame";
    label->setText("stale");
    moveMouse(3, 3);
    frames()->frameUpdate();
    EXPECT_NE(label->text(), "stale");
}

// The expected positions are 2.2 times the size: 15 gives 33 and 100 gives 220. That keeps a
// circle of radius 2.2 touching the left and lower window edges at any size.
TEST_F(ReadoutTest, OverlayHangsUnderTheSceneRootAndFollowsSizeAndDisplay)
{
    osg::Node* projection = findNamed(application::Application::instance()->getSceneData(), "HUD Projection");
    ASSERT_NE(projection, nullptr);
    EXPECT_EQ(projection->getNodeMask(), 1u);
    auto* position = dynamic_cast<osg::MatrixTransform*>(findNamed(projection, "Compass Position"));
    ASSERT_NE(position, nullptr);
    expectNear(position->getMatrix().getTrans(), osg::Vec3d(33, 33, -1));

    find<QSpinBox>("sizeOn3DSpinBox")->setValue(100);
    expectNear(position->getMatrix().getTrans(), osg::Vec3d(220, 220, -1));
    expectNear(osg::Vec3d(2.2, 0, 0) * position->getMatrix(), osg::Vec3d(440, 220, -1)); // radius 220 pixels
    // The panel outlives this test, so the size goes back to the value that the first check above
    // relies on.
    find<QSpinBox>("sizeOn3DSpinBox")->setValue(15);

    find<QCheckBox>("displayOn3DCheckBox")->setChecked(false);
    // A node mask of 0 makes traversals skip the node with everything below it, which hides the
    // compass without removing it.
    EXPECT_EQ(position->getNodeMask(), 0u);
    find<QCheckBox>("displayOn3DCheckBox")->setChecked(true);
    EXPECT_EQ(position->getNodeMask(), ~0u);

    look(osg::Vec3d(0, 0, 0), osg::Vec3d(1, 0, 0));
    frames()->frameUpdate();
    auto* rotation = dynamic_cast<osg::MatrixTransform*>(position->getChild(0));
    ASSERT_NE(rotation, nullptr);
    // OSG multiplies a point from the left of the matrix. At heading 90 the tip (0, 1, 0) turns a
    // quarter counterclockwise to (-1, 0, 0), which is where north lies for a viewer facing east.
    const osg::Vec3d tip = osg::Vec3d(0, 1, 0) * rotation->getMatrix();
    EXPECT_NEAR(tip.x(), -1.0, 1e-9) << "at heading 90 the pointer points to the left of the screen";
    EXPECT_NEAR(tip.y(), 0.0, 1e-9);
}

// The rose widget drawn into an image: where the red needle's tip lies.
QPoint needleTip(double heading, const QSize& size)
{
    CompassWidget rose;
    rose.resize(size);
    rose.setHeading(heading);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    rose.render(&image);
    // The red pixel farthest from the needle's centre.
    const QPoint centre(size.width() / 2, std::min(size.width(), size.height()) / 2);
    // Starting at the centre means that an image without a red pixel yields (0, 0), which fails
    // the direction checks of the caller.
    QPoint tip = centre;
    double farthest = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c = image.pixelColor(x, y);
            // The loose limits accept pixels slightly blended at the needle's edge but reject the
            // grey rose and the white background.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
            {
                const double d = std::hypot(x - centre.x(), y - centre.y());
                if (d > farthest)
                    farthest = d, tip = QPoint(x, y);
            }
        }
    return tip - centre;
}

TEST(CompassWidgetTest, NeedleTipPointsUpRightDownLeft)
{
    // Qt widgets can only be created once an application object exists, and this test does not use
    // the fixture that makes one.
    plugin::testing::widgetApplication();
    QTemporaryDir root;
    utility::CoreConfiguration::setRootPath(root.path().toStdString() + "/");
    QDir().mkpath(root.path() + "/assets/visualizers/images");
    QImage rose(200, 100, QImage::Format_ARGB32);
    rose.fill(Qt::lightGray);
    // The image must be on disk under the new root before the first rose is built, as the sizes
    // below are expected to follow from it.
    ASSERT_TRUE(rose.save(root.path() + "/assets/visualizers/images/compass.png"));

    const struct
    {
        double heading;
        QPoint direction;
    } cases[] = {{0, {0, -1}}, {90, {1, 0}}, {180, {0, 1}}, {270, {-1, 0}}};
    for (const auto& c : cases)
    {
        // A 260 x 130 rose: L = 50.
        const QPoint tip = needleTip(c.heading, QSize(260, 130));
        // The tip must lie 50 pixels from the centre along the heading's axis. Two pixels of slack
        // absorb rasterisation, and image y grows downwards, so heading 0 expects -50.
        EXPECT_NEAR(tip.x(), 50 * c.direction.x(), 2) << c.heading;
        EXPECT_NEAR(tip.y(), 50 * c.direction.y(), 2) << c.heading;
    }
    CompassWidget sized;
    EXPECT_EQ(sized.minimumSize(), QSize(50, 50)) << "half the smaller side of a 200 x 100 image";
    utility::CoreConfiguration::setRootPath("/nonexistent/");
    CompassWidget missing;
    // With no image to be found under this root, the minimum size must fall back to zero.
    EXPECT_EQ(missing.minimumSize(), QSize(0, 0));
}

} // namespace
