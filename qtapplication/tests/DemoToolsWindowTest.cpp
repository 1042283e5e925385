// The demo terrain in the shell's real window on the test's own display, started as the host starts it:
// real xdotool presses with the soil attribute picker active fill its table from the soil column under the
// cursor.
#include "dis/DISInterface.h"
#include "platform/application/Application.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/registry/RegistryFile.h"
#include "qtapplication/QtApplication.h"
#include "qtapplication/tests/DemoWindow.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLReader.h"

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTextStream>

#include <osgDB/Registry>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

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

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Mesa's software driver leaks at exit; kept loaded, the leak report names it and is suppressed.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    // The run root's configuration, terrain, layout and plug-ins, as the host reads them.
    const std::string root = QUORVIS_RUN_ROOT "/";
    if (::chdir(root.c_str()) != 0)
        return 1;
    utility::CoreConfiguration::setRootPath(root);
    utility::CoreConfiguration::setConfigFileName(root + "config.xml");
    ::unsetenv(registry::PATH_VARIABLE);
    osgDB::Registry::instance()->getDataFilePathList().push_front(root + "assets/data/");
    int result = 1;
    {
        application::Application* app = application::Application::instance();
        osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
        xml_parser::XMLReader reader;
        reader.registerHandler(&app->getXMLHandler());
        reader.registerHandler(&terrain->getXMLHandler());
        if (!reader.parse(root + "config.xml"))
            return 1;
        terrain->loadTerrains();
        terrain->loadStartDatabase();
        app->getSceneData()->addChild(terrain.get());
        auto shell = std::make_unique<Shell>(argc, argv);
        theShell = shell.get();
        if (shell->initialize(argc, argv, 800, 600))
            result = RUN_ALL_TESTS();
        shell.reset();
    }
    application::Application::kill();
    dis::DISInterface::kill();
    dt::DynamicTerrainManager::instance()->clear();
    return result;
}
