// The demo terrain in the shell's real window on the test's own display, started as the host starts it:
// real xdotool presses with the soil attribute picker active fill its table from the soil column under the
// cursor, and the compass overlay in the lower left corner of the grabbed window turns with the heading.
// The grabbed images stay in window_images/.
#include "platform/application/Application.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "qtapplication/QtApplication.h"
#include "qtapplication/tests/DemoWindow.h"
#include "qtapplication/tests/RunRoot.h"
#include "qtapplication/tests/TestProgram.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTextStream>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

// The loop's turn, which the tests drive by hand.
class Shell : public qtapplication::QtApplication
{
public:
    using QtApplication::QtApplication;
    using QtApplication::turn;
};

Shell* theShell = nullptr;

application::Application* core()
{
    return application::Application::instance();
}

osg::Camera* camera()
{
    return core()->getViewer()->getCamera();
}

QWidget* viewport()
{
    return theShell->getView().viewport();
}

// Loop turns until the condition holds (each turn draws a frame); answers the condition.
bool turnUntil(const std::function<bool()>& condition)
{
    return waitFor(
        [&]
        {
            theShell->turn();
            return condition();
        });
}

// Points the core's normal camera and waits until the drawn frames use the new view.
void look(const osg::Vec3d& eye, const osg::Vec3d& centre, const osg::Vec3d& up)
{
    core()->getCameraManipulator()->getNormalCamera()->setTransformation(eye, centre, up);
    const osg::Matrixd wanted = osg::Matrixd::lookAt(eye, centre, up);
    ASSERT_TRUE(turnUntil(
        [&]
        {
            const osg::Matrixd& now = camera()->getViewMatrix();
            for (int i = 0; i < 16; ++i)
                if (std::abs(now.ptr()[i] - wanted.ptr()[i]) > 1e-6)
                    return false;
            return true;
        }));
    // A few frames more, so that the window shows it.
    for (int i = 0; i < 3; ++i)
        turnUntil([] { return true; });
}

// Where a world point shows in the view, in Qt's pixels (y from the top).
QPoint viewPixel(const osg::Vec3d& world)
{
    const osg::Vec3d window = world * camera()->getViewMatrix() * camera()->getProjectionMatrix() *
                              camera()->getViewport()->computeWindowMatrix();
    return QPoint(int(window.x()), int(camera()->getViewport()->height()) - 1 - int(window.y()));
}

dt::SoilAttributeMapManager* soil()
{
    return dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
}

const dt::SoilAttributeMap* soilPageAt(const osg::Vec3d& point)
{
    return soil()->getSoilAttributeMap(
        soil()->toDynamicTerrainPageIndex(gmtl::Vec3d(point.x(), point.y(), 0)));
}

class SoilPickerInTheWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(showMainWindow(*theShell)) << "K did not show the main window";
        click(*theShell, "Soil Attribute Picker");
        ASSERT_TRUE(waitFor([] { return dock(*theShell, "Soil Attribute Picker")->isVisible(); }));
        makeSoilPage();
    }

    static QTableWidget* table()
    {
        return dock(*theShell, "Soil Attribute Picker")->findChild<QTableWidget*>();
    }
    static QStringList values()
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << table()->item(row, 1)->text();
        return texts;
    }

    // The data model's soil page (a few metres across) on the flat ground near the demo's origin, as a soil
    // server makes it; from half a metre north of its middle on, a clay-rich top layer over two others.
    static void makeSoilPage()
    {
        dt::SoilAttributeMap* page =
            soil()->getOrCreateSoilAttributeMap(soil()->toDynamicTerrainPageIndex(gmtl::Vec3d(-20, -15, 0)));
        ASSERT_NE(page, nullptr);
        const gmtl::Vec3d& origin = page->getOrigin();
        middle = osg::Vec3d(origin[0] + 0.5 * (page->getNumColumns() - 1) * page->getSpacingX(),
                            origin[1] + 0.5 * (page->getNumRows() - 1) * page->getSpacingY(), 0.0);
        for (uint32_t r = 0; r < page->getNumRows(); ++r)
            if (origin[1] + r * page->getSpacingY() >= middle.y() + 0.5)
                for (uint32_t c = 0; c < page->getNumColumns(); ++c)
                {
                    dt::SoilAttributePost& post = page->getPost(c, r);
                    post.clear();
                    post.addSegmentToBottom(
                        dt::SoilAttributeSegment(0.315f, 0.4f, 0.285f, 0.5f, 0.25f, 0.3f));
                    post.addSegmentToBottom(dt::SoilAttributeSegment(0.2f, 0.4f, 0.4f, 0.5f, 0.5f, 1.0f));
                    post.addSegmentToBottom(dt::SoilAttributeSegment(0.1f, 0.2f, 0.7f, 0.5f, 0.9f, 2.0f));
                    post.setPostArea(page->getSpacingX() * page->getSpacingY());
                }
        pageSize =
            osg::Vec2d(page->getNumColumns() * page->getSpacingX(), page->getNumRows() * page->getSpacingY());
    }

    // The twenty texts the picker shows for the data model's column at the point.
    static QStringList expectedValues(const osg::Vec3d& point)
    {
        const dt::SoilAttributeMap* page = soilPageAt(point);
        const dt::SoilAttributePost post =
            page->getInterpolatedSoilAttributePost(page->terrainLocalCoordToGrid(point.x(), point.y()));
        const dt::SoilAttributeSegment& top = post.getTopSegment();
        const float numbers[] = {top.getClayPercentage() * 100.0f,
                                 top.getSiltPercentage() * 100.0f,
                                 top.getSandPercentage() * 100.0f,
                                 top.getDegreeOfSaturation() * 100.0f,
                                 top.getFrozenPercentage() * 100.0f,
                                 top.getPorosity() * 100.0f,
                                 top.getDegreeOfCompaction() * 100.0f,
                                 top.getVoidRatio(),
                                 top.getCohesion() * 1000.0f,
                                 top.getBulkDryDensity(),
                                 top.getBulkWetDensity(),
                                 top.getClayMass(),
                                 top.getSiltMass(),
                                 top.getSandMass(),
                                 top.getWaterMass(),
                                 top.getWetMass(),
                                 top.getVolume(),
                                 top.getLength(),
                                 float(post.getNumSegments()),
                                 post.getLooseSoilLength()};
        QStringList texts;
        for (float number : numbers)
        {
            QString text;
            QTextStream(&text) << double(number);
            texts << text;
        }
        return texts;
    }

    // A real press and release of the left button at the view pixel; loop turns until the release is in.
    static void press(const QPoint& pixel)
    {
        const QPoint at = viewport()->mapToGlobal(pixel);
        xdotool("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                " mousedown 1 mouseup 1");
        for (int i = 0; i < 10; ++i)
            turnUntil([] { return true; });
    }

    // Straight down from 5 m over the ground point, north up.
    static void lookDownAt(const osg::Vec3d& ground)
    {
        look(ground + osg::Vec3d(0, 0, 5), ground, osg::Vec3d(0, 1, 0));
    }

    static inline osg::Vec3d middle;
    static inline osg::Vec2d pageSize;
};

TEST_F(SoilPickerInTheWindow, PressOffTheMiddleRowFillsTheRowsWithTheColumnUnderTheCursor)
{
    lookDownAt(middle);
    const osg::Vec3d north = middle + osg::Vec3d(0, 1.2, 0), south = middle - osg::Vec3d(0, 1.2, 0);
    const QPoint northPixel = viewPixel(north);
    ASSERT_LT(northPixel.y(), viewport()->height() / 2 - 50) << "well above the middle row";
    ASSERT_NE(expectedValues(north), expectedValues(south)) << "a mirrored pick would read another column";

    press(northPixel);
    EXPECT_EQ(values(), expectedValues(north));
    EXPECT_EQ(values()[0], "31.5");
    EXPECT_EQ(values()[18], "3") << "three layers";

    press(viewPixel(south));
    EXPECT_EQ(values(), expectedValues(south));
}

TEST_F(SoilPickerInTheWindow, PressOnTheSkyKeepsTheValuesAndGroundWithoutSoilEmptiesThem)
{
    lookDownAt(middle);
    press(viewPixel(middle + osg::Vec3d(0, 1.2, 0)));
    const QStringList picked = values();
    ASSERT_EQ(picked[0], "31.5");

    // Level, looking north: the upper half of the view is sky.
    look(middle + osg::Vec3d(0, 0, 2), middle + osg::Vec3d(0, 10, 2), osg::Vec3d(0, 0, 1));
    press(QPoint(viewport()->width() / 2, viewport()->height() / 8));
    EXPECT_EQ(values(), picked);

    // The next page toward the terrain's middle has no soil page.
    const osg::Vec3d bare = middle + osg::Vec3d(middle.x() < 0 ? pageSize.x() : -pageSize.x(), 0, 0);
    ASSERT_EQ(soilPageAt(bare), nullptr);
    lookDownAt(bare);
    press(viewPixel(bare + osg::Vec3d(0, 1.2, 0)));
    for (const QString& value : values())
        EXPECT_TRUE(value.isEmpty()) << value.toStdString();
    EXPECT_EQ(table()->item(0, 0)->text(), "Clay (%)") << "the names stay";
    EXPECT_EQ(table()->item(19, 0)->text(), "Loose Soil Length (m)");
}

// The compass pointer as grabbed: its red arrowhead's bounds and the centroid of its black tail, in view
// pixels (y down) within reach of the overlay's corner.
struct GrabbedPointer
{
    QRectF red;
    QPointF tail;
    int tailPixels = 0;
};

GrabbedPointer grabPointer(const std::string& file, const QPointF& centre)
{
    const QImage window(QString::fromStdString(file));
    const QPoint origin = viewport()->mapTo(theShell->getQMainWindow(), QPoint(0, 0));
    GrabbedPointer pointer;
    QPointF tailSum;
    for (int y = viewport()->height() - 80; y < viewport()->height(); ++y)
        for (int x = 0; x < 80; ++x)
        {
            const QColor colour = window.pixelColor(origin + QPoint(x, y));
            if (colour.red() > 150 && colour.green() < 80 && colour.blue() < 80)
                pointer.red |= QRectF(x, y, 1, 1);
            // The letters lie farther out than 12 pixels.
            const bool black = colour.red() < 40 && colour.green() < 40 && colour.blue() < 40;
            if (black && std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) < 12)
            {
                tailSum += QPointF(x + 0.5, y + 0.5);
                ++pointer.tailPixels;
            }
        }
    if (pointer.tailPixels > 0)
        pointer.tail = tailSum / pointer.tailPixels;
    return pointer;
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

TEST(CompassInTheWindow, OverlaySitsAroundThePoint33PixelsFromTheLowerLeftCornerAndPointsNorthOfTheView)
{
    ASSERT_TRUE(showMainWindow(*theShell));
    const QLabel* status = theShell->getQMainWindow()->findChild<QLabel*>("compassStatusLabel");
    ASSERT_NE(status, nullptr);
    const std::string images = std::getenv("QUORVIS_WINDOW_IMAGES");
    std::filesystem::create_directories(images);

    // At size 15 the pointer runs from its tail corners 10.6 px behind the centre to its tip 15 px ahead
    // (10.6 px wide there), so its red spans 25.6 px with its middle 2.2 px ahead; the black tail's
    // centroid is 5 px behind the centre.
    struct Case
    {
        const char* name;
        osg::Vec3d direction; // of the view, horizontally
        const char* heading;
        QPointF tip; // unit direction on screen, y down
    };
    const Case cases[] = {{"heading_90", {1, 0, 0}, " 90.00", {-1, 0}},
                          {"heading_180", {0, -1, 0}, "180.00", {0, 1}},
                          {"heading_270", {-1, 0, 0}, "270.00", {1, 0}}};
    // The centre (33, 33) from the lower left corner lies between pixels, hence the halves.
    const QPointF centre(32.5, viewport()->height() - 33.5);
    const osg::Vec3d ground(-20, -15, 0);
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        look(ground - each.direction * 40 + osg::Vec3d(0, 0, 25), ground, osg::Vec3d(0, 0, 1));
        EXPECT_TRUE(turnUntil([&] { return status->text().endsWith(each.heading); }))
            << status->text().toStdString();
        const std::string file = images + "/compass_" + each.name + ".png";
        const std::string windowId = std::to_string(theShell->getQMainWindow()->winId());
        ASSERT_EQ(std::system(("import -window " + windowId + " '" + file + "'").c_str()), 0);

        const GrabbedPointer pointer = grabPointer(file, centre);
        ASSERT_FALSE(pointer.red.isEmpty()) << "no red pointer in the corner";
        const QPointF across(each.tip.y(), -each.tip.x());
        const QPointF middle = pointer.red.center() - centre;
        EXPECT_NEAR(dot(middle, each.tip), 2.2, 1.0);
        EXPECT_NEAR(dot(middle, across), 0.0, 1.0);
        const QPointF extent(pointer.red.width(), pointer.red.height());
        EXPECT_GE(std::abs(dot(extent, each.tip)), 18) << "the red runs along the tip";
        EXPECT_NEAR(std::abs(dot(extent, across)), 10.6, 2.0);
        ASSERT_GT(pointer.tailPixels, 0) << "no black tail";
        EXPECT_NEAR(dot(pointer.tail - centre, each.tip), -5.0, 1.5);
        EXPECT_NEAR(dot(pointer.tail - centre, across), 0.0, 1.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    startTestProgram(argc, argv);
    // The run root's configuration, terrain, layout and plug-ins, as the host reads them.
    const std::string root = QUORVIS_RUN_ROOT "/";
    if (!enterHostRoot(root) || !loadDemo(root))
        return 1;
    auto shell = std::make_unique<Shell>(argc, argv);
    theShell = shell.get();
    const int result = shell->initialize(argc, argv, 800, 600) ? RUN_ALL_TESTS() : 1;
    shell.reset();
    endTestProgram();
    dt::DynamicTerrainManager::instance()->clear();
    return result;
}
