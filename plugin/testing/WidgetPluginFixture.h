// Test support for the widget plug-ins: a QApplication for the process and a plug-in of the build's
// plug-in folder loaded the way the shell loads it, through the widget library's loader.
#pragma once

#include "platform/widget/WidgetPlugin.h"
#include "platform/widget/WidgetPluginLoader.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace quorvis
{
namespace plugin
{
namespace testing
{

// The QApplication the panels need; created on the first call and kept for the process, as the loaded
// plug-ins' panels are.
inline QApplication& widgetApplication()
{
    static int argc = 1;
    static char name[] = "widget-plugin-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app ? *app : *qobject_cast<QApplication*>(QApplication::instance());
}

// The plug-in of that file name (e.g. "libquorvis_compass_widget_plugin.so"), loaded by a widget plug-in
// list naming only it; the loader hands its frame and mouse roles to the current application core. Null
// when it does not load. Qt keeps the object for the process: later calls return the same one.
inline widget::plugin::WidgetPlugin* loadWidgetPlugin(const std::string& fileName)
{
    widgetApplication();
    const char* bin = std::getenv("QUORVIS_BIN_DIR");
    const std::string path = std::string(bin ? bin : ".") + "/plugins/" + fileName;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("widget_plugin_list_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "widget_plugins.xml")
        << "<widgetPlugins><group name=\"test\"><plugin>" << path << "</plugin></group></widgetPlugins>\n";
    widget::WidgetPluginLoader loader;
    const bool listed = loader.loadPlugins(folder.string());
    std::filesystem::remove_all(folder);
    return listed ? loader.getPluginByFileName(path) : nullptr;
}

} // namespace testing
} // namespace plugin
} // namespace quorvis
