// Test support for the terrain tools: a shell (main window with its interaction tool bar, not shown) whose
// widget plug-in loader has loaded plug-ins of the build's plug-in folder, each with its checkable action on
// the interaction tool bar as the GUI layout gives it. One shell per test program.
#pragma once

#include "platform/widget/WidgetPlugin.h"
#include "qtapplication/QtApplication.h"

#include <QAction>
#include <QToolBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quorvis
{
namespace plugin
{
namespace testing
{

// The shell, made on the first call (the application core first) and kept for the process.
inline qtapplication::QtApplication& testShell()
{
    static int argc = 1;
    static char name[] = "widget-plugin-shell-test";
    static char* argv[] = {name, nullptr};
    static qtapplication::QtApplication* shell = new qtapplication::QtApplication(argc, argv);
    return *shell;
}

// Loads the plug-in files (names in the plug-in folder) through the shell's loader and gives each loaded
// plug-in its action on the interaction tool bar. Answers the actions in file order (null for a file that
// did not load).
inline std::vector<QAction*> loadTools(const std::vector<std::string>& fileNames)
{
    qtapplication::QtApplication& shell = testShell();
    const char* bin = std::getenv("QUORVIS_BIN_DIR");
    const std::string plugins = std::string(bin ? bin : ".") + "/plugins/";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("widget_tool_list_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream list(folder / "widget_plugins.xml");
        list << "<widgetPlugins><group name=\"tools\">";
        for (const std::string& file : fileNames)
            list << "<plugin>" << plugins << file << "</plugin>";
        list << "</group></widgetPlugins>\n";
    }
    shell.getWidgetPluginLoader().loadPlugins(folder.string());
    std::filesystem::remove_all(folder);

    std::vector<QAction*> actions;
    QToolBar* toolbar = shell.getMainWindow()->interactionToolbar;
    for (const std::string& file : fileNames)
    {
        widget::plugin::WidgetPlugin* plugin =
            shell.getWidgetPluginLoader().getPluginByFileName(plugins + file);
        QAction* action = nullptr;
        if (plugin)
        {
            plugin->initialize();
            action = new QAction(plugin->getIcon(), plugin->getText(), toolbar);
            action->setCheckable(true);
            action->setObjectName(plugin->getText());
            toolbar->addAction(action);
        }
        actions.push_back(action);
    }
    return actions;
}

} // namespace testing
} // namespace plugin
} // namespace quorvis
