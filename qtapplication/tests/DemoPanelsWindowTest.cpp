// The demo's layout in a real window on the test's own display, driven by xdotool: K shows the main window
// with both tool bars, and the four widget panels open in tabbed docks on the right as their tool-bar
// buttons are clicked. The screenshot stays in window_images/.
#include "qtapplication/QtApplication.h"
#include "qtapplication/tests/DemoWindow.h"
#include "qtapplication/tests/RunRoot.h"
#include "qtapplication/tests/TestProgram.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace quorvis;
using quorvis::qtapplication::test::waitFor;

namespace
{

qtapplication::QtApplication* theShell = nullptr;

QMainWindow* window()
{
    return theShell->getQMainWindow();
}

QAction* action(const QString& text)
{
    return qtapplication::test::action(*theShell, text);
}

QDockWidget* dock(const QString& text)
{
    return qtapplication::test::dock(*theShell, text);
}

void click(const QString& text)
{
    qtapplication::test::click(*theShell, text);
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
    ASSERT_TRUE(qtapplication::test::showMainWindow(*theShell)) << "K did not show the main window";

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
    qtapplication::test::startTestProgram(argc, argv);
    // The run root's layout and plug-in list, as the host reads them (relative to the root).
    if (!qtapplication::test::enterRoot(QUORVIS_RUN_ROOT "/"))
        return 1;
    int result = 1;
    {
        auto shell = std::make_unique<qtapplication::QtApplication>(argc, argv);
        theShell = shell.get();
        if (shell->initialize(argc, argv, 800, 600))
            result = RUN_ALL_TESTS();
        shell.reset();
    }
    qtapplication::test::endTestProgram();
    return result;
}
