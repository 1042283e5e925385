// The demo's layout in a real window on the test's own display, driven by xdotool: K shows the main window
// with both tool bars, and the four widget panels open in tabbed docks on the right as their tool-bar
// buttons are clicked. The screenshot stays in window_images/.
#include "dis/DISInterface.h"
#include "platform/application/Application.h"
#include "qtapplication/QtApplication.h"
#include "utils/CoreConfiguration.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>
#include <QToolBar>
#include <QWindow>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

using namespace quorvis;

namespace
{

qtapplication::QtApplication* theShell = nullptr;

// Runs Qt's events until the condition holds or the time is up; answers the condition.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return condition();
}

void xdotool(const std::string& arguments)
{
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

QMainWindow* window()
{
    return theShell->getQMainWindow();
}

QAction* action(const QString& text)
{
    return window()->findChild<QAction*>(text);
}

QDockWidget* dock(const QString& text)
{
    return window()->findChild<QDockWidget*>(text + "dock");
}

// A real press and release of the left button in the middle of the action's tool-bar button.
void click(const QString& text)
{
    QAction* target = action(text);
    ASSERT_NE(target, nullptr) << text.toStdString();
    QWidget* button = nullptr;
    for (QToolBar* toolbar : window()->findChildren<QToolBar*>())
        if (QWidget* widget = toolbar->widgetForAction(target))
            button = widget;
    ASSERT_NE(button, nullptr) << text.toStdString();
    const QPoint centre = button->mapToGlobal(button->rect().center());
    const bool wasChecked = target->isChecked();
    xdotool("mousemove --sync " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) + " click 1");
    EXPECT_TRUE(waitFor([&] { return target->isChecked() != wasChecked; })) << text.toStdString();
    QCoreApplication::processEvents();
}

QStringList actionTexts(const QToolBar* toolbar)
{
    QStringList texts;
    for (const QAction* each : toolbar->actions())
        texts << (each->isSeparator() ? QStringLiteral("|") : each->text());
    return texts;
}

TEST(DemoPanelsWindow, KShowsBothToolBarsAndThePanelsOpenInTabbedDocksOnTheRight)
{
    QWidget* view = &theShell->getView();
    ASSERT_TRUE(waitFor([&] { return view->isVisible(); }));
    const std::string viewId = std::to_string(view->window()->winId());
    xdotool("windowfocus --sync " + viewId);
    xdotool("key --window " + viewId + " k");
    ASSERT_TRUE(waitFor([] { return window()->isVisible(); })) << "K did not show the main window";

    Ui::QtApplicationMainWindowVESK* form = theShell->getMainWindow();
    EXPECT_TRUE(form->interactionToolbar->isVisible());
    EXPECT_TRUE(form->pluginToolbar->isVisible());
    EXPECT_EQ(actionTexts(form->interactionToolbar),
              QStringList({"Terrain Modifier", "|", "Soil Attribute Picker"}));
    EXPECT_EQ(actionTexts(form->pluginToolbar), QStringList({"Compass", "|", "Joystick"}));

    click("Terrain Modifier");
    ASSERT_NE(dock("Terrain Modifier"), nullptr);
    EXPECT_TRUE(waitFor([] { return dock("Terrain Modifier")->isVisible(); }));
    EXPECT_EQ(window()->dockWidgetArea(dock("Terrain Modifier")), Qt::RightDockWidgetArea);
    EXPECT_NE(dock("Terrain Modifier")->findChild<QWidget*>("compactionSlider"), nullptr);

    // A tool unchecks every other action of its tool bar and hides that dock.
    click("Soil Attribute Picker");
    ASSERT_NE(dock("Soil Attribute Picker"), nullptr);
    EXPECT_TRUE(waitFor([] { return dock("Soil Attribute Picker")->isVisible(); }));
    EXPECT_FALSE(action("Terrain Modifier")->isChecked());
    EXPECT_FALSE(dock("Terrain Modifier")->isVisible());

    click("Compass");
    click("Joystick");
    for (const char* text : {"Soil Attribute Picker", "Compass", "Joystick"})
    {
        ASSERT_NE(dock(text), nullptr) << text;
        EXPECT_EQ(window()->dockWidgetArea(dock(text)), Qt::RightDockWidgetArea) << text;
    }
    EXPECT_TRUE(dock("Joystick")->isVisible());
    EXPECT_TRUE(window()->tabifiedDockWidgets(dock("Joystick")).contains(dock("Compass")));

    const std::string images = std::string(std::getenv("QUORVIS_WINDOW_IMAGES"));
    std::filesystem::create_directories(images);
    waitFor([] { return false; }, 500);
    EXPECT_EQ(std::system(("import -window root '" + images + "/demo_panels.png'").c_str()), 0);

    // Unchecked, the dock hides; checked again, it comes back tabbed where it was.
    QDockWidget* compass = dock("Compass");
    click("Compass");
    EXPECT_TRUE(waitFor([&] { return !compass->isVisible(); }));
    click("Compass");
    EXPECT_TRUE(waitFor([&] { return compass->isVisible(); }));
    EXPECT_EQ(dock("Compass"), compass);
    EXPECT_EQ(window()->dockWidgetArea(compass), Qt::RightDockWidgetArea);
    EXPECT_TRUE(window()->tabifiedDockWidgets(compass).contains(dock("Joystick")));
    EXPECT_EQ(window()->findChildren<QDockWidget*>().size(), 5) << "the console and four panels";
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Mesa's software driver leaks at exit; kept loaded, the leak report names it and is suppressed.
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    // The run root's layout and plug-in list, as the host reads them (relative to the root).
    const std::string root = QUORVIS_RUN_ROOT "/";
    if (::chdir(root.c_str()) != 0)
        return 1;
    utility::CoreConfiguration::setRootPath(root);
    int result = 1;
    {
        auto shell = std::make_unique<qtapplication::QtApplication>(argc, argv);
        theShell = shell.get();
        if (shell->initialize(argc, argv, 800, 600))
            result = RUN_ALL_TESTS();
        shell.reset();
    }
    application::Application::kill();
    dis::DISInterface::kill();
    return result;
}
