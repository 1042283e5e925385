// Tool bars and menus from the layout file, one shared action per plug-in, and the panels' docks.
#include "qtapplication/tests/GuiFixture.h"

#include "platform/widget/WidgetPlugin.h"
#include "utils/CoreConfiguration.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <fstream>

using namespace quorvis;
using namespace quorvis::qtapplication::test;

namespace
{

using LayoutTest = GuiTest;

// Lists a bar's or menu's actions in the order Qt holds them, by object name, with "|" for a
// separator, so one list comparison checks contents, order and grouping together.
QStringList actionNames(const QWidget* bar)
{
    QStringList names;
    for (const QAction* action : bar->actions())
        names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
    return names;
}

// Searches only the direct children of the parent and compares titles with case, so "Help" and
// "help" are two different menus. Answers null when no title matches.
QMenu* menuTitled(QWidget* parent, const QString& title)
{
    for (QMenu* menu : parent->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (menu->title() == title)
            return menu;
    return nullptr;
}

// Looks through the whole object tree below the main window, so an action is found whichever child
// owns it. Answers null for an unknown name.
QAction* action(const QString& name)
{
    return shell().getQMainWindow()->findChild<QAction*>(name);
}

// The object name is the plug-in's text with "dock" appended and no space, as in "Panel Adock".
// Null means that no such dock has been created, which the dock test uses for Panel C.
QDockWidget* dock(const QString& text)
{
    return shell().getQMainWindow()->findChild<QDockWidget*>(text + "dock");
}

TEST_F(LayoutTest, ToolBarsHoldTheGroupsWithSeparatorsAndShareOneActionPerPlugin)
{
    Ui::QtApplicationMainWindowVESK* form = shell().getMainWindow();
    // A group named twice adds a separator and its actions again; a Qt widget holds an action once, so the
    // second adding moves the shared actions behind the separator. Unknown groups and the empty one add
    // nothing, and the file the loader did not load is skipped.
    EXPECT_EQ(actionNames(form->pluginToolbar), QStringList({"|", "Panel A", "Panel B"}));
    EXPECT_EQ(actionNames(form->interactionToolbar), QStringList({"Panel A", "Panel B"}));
    // Index 1 on the plug-in bar skips its leading separator. Comparing the pointers proves that
    // both bars hold the same action object, not two actions with equal names.
    EXPECT_EQ(form->pluginToolbar->actions()[1], form->interactionToolbar->actions()[0]);

    for (const char* text : {"Panel A", "Panel B", "Panel C"})
    {
        SCOPED_TRACE(text);
        // The search is recursive, so an extra action made for a second bar or for a menu entry
        // would raise the count to 2.
        EXPECT_EQ(shell().getQMainWindow()->findChildren<QAction*>(text).size(), 1);
        EXPECT_TRUE(action(text)->isCheckable());
    }
    // Panels A and B are listed in several bars and menus, yet each widget must have been
    // initialized exactly once. The property on the widget carries that count.
    for (widget::plugin::WidgetPlugin* plugin : shell().getWidgetPluginLoader().getPlugins())
        EXPECT_EQ(plugin->getWidget()->property("initializeCalls").toInt(), 1)
            << plugin->getText().toStdString();
}

TEST_F(LayoutTest, MenusFollowTheFileMenuWithSubMenusAndAboutOnlyInHelp)
{
    QMenuBar* menubar = shell().getMainWindow()->menubar;
    QStringList titles;
    for (const QAction* entry : menubar->actions())
        titles << entry->text();
    // The comparison is exact: the ampersand of the file menu's mnemonic is part of its text, and
    // the two help menus that differ only in case stay separate entries.
    EXPECT_EQ(titles, QStringList({"&File", "Tools", "Help", "help"}));

    QMenu* tools = menuTitled(menubar, "Tools");
    ASSERT_NE(tools, nullptr);
    ASSERT_EQ(tools->actions().size(), 3);
    EXPECT_EQ(tools->actions()[0], action("Panel A"));
    EXPECT_EQ(tools->actions()[1], action("Panel B"));
    // A submenu appears in its parent as an action whose menu() is set. A plain entry would answer
    // null here, hence the assertion before its title is read.
    QMenu* more = tools->actions()[2]->menu();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->title(), "More");
    EXPECT_EQ(actionNames(more), QStringList({"Panel C"}));

    EXPECT_EQ(actionNames(menuTitled(menubar, "Help")), QStringList({"menuActionAbout"}));
    EXPECT_EQ(menuTitled(menubar, "Help")->actions()[0]->text(), "About");
    // The lower-case menu exists but stays empty: the About entry goes only to the title spelled
    // "Help".
    EXPECT_TRUE(menuTitled(menubar, "help")->actions().isEmpty());
}

TEST_F(LayoutTest, StartupReportsUnknownBarsTagsAndTheCountMismatchWordForWord)
{
    // The whole output is compared as one string, so an additional line or a changed order of the
    // three reports fails as well.
    EXPECT_EQ(startupOutput(), "Toolbar noSuchToolbar was not found\n"
                               "bogus is an invalid tag name.\n"
                               "Menubar noSuchMenubar was not found.\n");
    // Gathers the error entries alone and compares the full list, so the count mismatch has to be
    // the single error logged at startup.
    std::vector<std::string> errors;
    for (const auto& entry : startupLog())
        if (entry.level == logging::LEVEL_ERROR)
            errors.push_back(entry.message);
    EXPECT_EQ(errors,
              std::vector<std::string>({"The number of loaded GUI plugins does not math the number of "
                                        "plugins specified in the GUI layout file. The GUI might "
                                        "display incorrectly."}));
}

// The steps build on each other: each trigger flips a panel between shown and hidden, so adding or
// removing one changes what every later expectation sees.
TEST_F(LayoutTest, ADockOpensOnTheRightTabsBesideTheFirstHidesAndComesBackWhereItWas)
{
    QMainWindow* window = shell().getQMainWindow();
    settle();
    action("Panel A")->trigger();
    ASSERT_NE(dock("Panel A"), nullptr);
    EXPECT_EQ(window->dockWidgetArea(dock("Panel A")), Qt::RightDockWidgetArea);
    EXPECT_TRUE(dock("Panel A")->isVisible());
    EXPECT_EQ(dock("Panel A")->windowTitle(), "Panel A");
    // The flags are compared as a whole, so the closable flag has to be absent: the dock offers no
    // close button and is hidden through its action.
    EXPECT_EQ(dock("Panel A")->features(), QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);

    // Checked from the menu: the tool bar reports the shared action, so the dock opens too.
    QMenu* tools = menuTitled(shell().getMainWindow()->menubar, "Tools");
    tools->actions()[1]->trigger();
    ASSERT_NE(dock("Panel B"), nullptr);
    // Qt lists the other docks of the tab group and leaves out the one asked about, so Panel B
    // answers with Panel A alone.
    EXPECT_EQ(window->tabifiedDockWidgets(dock("Panel B")), QList<QDockWidget*>({dock("Panel A")}));
    EXPECT_TRUE(dock("Panel B")->isVisible());

    // Kept across the hide and the show that follow, so the later pointer comparison tells a dock
    // that was reused from one that was built again.
    QDockWidget* first = dock("Panel A");
    action("Panel A")->trigger();
    EXPECT_FALSE(first->isVisible());
    action("Panel A")->trigger();
    EXPECT_EQ(dock("Panel A"), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(window->dockWidgetArea(first), Qt::RightDockWidgetArea);
    EXPECT_EQ(window->tabifiedDockWidgets(first), QList<QDockWidget*>({dock("Panel B")}));
    // Counts by object name over the whole window: had reopening created a second dock, this would
    // be 2 even if the lookup still found the first.
    EXPECT_EQ(window->findChildren<QDockWidget*>("Panel Adock").size(), 1);

    // Only in a menu: a checkable entry whose trigger opens no dock (the menu reads it as a scenario name).
    action("Panel C")->trigger();
    EXPECT_EQ(dock("Panel C"), nullptr);
    // Panel A has been triggered three times and Panel B once, so both are open here. One more
    // trigger each hides them again.
    action("Panel A")->trigger();
    action("Panel B")->trigger();
}

TEST_F(LayoutTest, AMissingLayoutOrSectionLogsAnErrorAndAddsNothing)
{
    Ui::QtApplicationMainWindowVESK* form = shell().getMainWindow();
    // The bar and the menu bar are already filled at this point, so "adds nothing" is measured
    // against this state and not against empty bars.
    const QStringList before = actionNames(form->pluginToolbar);
    const int menus = form->menubar->actions().size();
    // The stream is a temporary, destroyed at the end of the statement, which flushes and closes
    // the file before it is loaded below. Its tool bar section names an existing bar, the one
    // compared at the end, while the menu section is left out.
    std::ofstream(utility::CoreConfiguration::getRootPath() + "plugins/no_menus.xml")
        << "<layout><toolbars><t name=\"pluginToolbar\"><g>single</g></t></toolbars></layout>";
    for (const char* file : {"absent.xml", "no_menus.xml"})
    {
        SCOPED_TRACE(file);
        // A new capture for each file keeps the error logged for the first from satisfying the
        // check for the second.
        logging::testing::LogCapture capture({"qtapplication"});
        shell().populateGUIPlugins(file);
        bool named = false;
        for (const auto& entry : capture.entriesOn("qtapplication", logging::LEVEL_ERROR))
            named = named || entry.message.find(file) != std::string::npos;
        EXPECT_TRUE(named);
    }
    EXPECT_EQ(actionNames(form->pluginToolbar), before);
    EXPECT_EQ(form->menubar->actions().size(), menus);
}

} // namespace
