// Loads the widget plug-ins that a folder's list names, keeps their groups, and gives their other roles to
// the application core.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace quorvis
{
namespace widget
{
namespace plugin
{
class WidgetPlugin;
}

// The list is the file "widget_plugins.xml" in the plug-in folder:
//   <widgetPlugins>
//     <group name="terrain tools">
//       <plugin>libquorvis_terrain_modifier_widget_plugin.so</plugin>
//       ...
//     </group>
//     ...
//   </widgetPlugins>
// Group order and file order within a group are kept; a file may be in several groups and is loaded once.
// Main thread only; needs a QApplication.
class WidgetPluginLoader
{
public:
    // Loads every file the folder's list names (paths relative to the folder). A file that does not load
    // or whose interface id is not the widget plug-in's is logged on "widget" and skipped. A plug-in that
    // is also a frame-update or mouse-handler plug-in is added to the application core's list. False when
    // the list cannot be read; the plug-ins loaded before stay.
    bool loadPlugins(const std::string& folder);

    // The loaded plug-ins in load order; not owned (Qt keeps plug-in objects for the process).
    const std::vector<plugin::WidgetPlugin*>& getPlugins() const { return plugins; }
    // The loaded plug-in of that file name as the list spells it, or null.
    plugin::WidgetPlugin* getPluginByFileName(const std::string& fileName) const;
    // Group name to its file names, in list order.
    const std::map<std::string, std::vector<std::string>>& getGroups() const { return groups; }
    // Every distinct file name of the list, in first-mention order.
    const std::vector<std::string>& getPluginNames() const { return names; }

private:
    std::vector<plugin::WidgetPlugin*> plugins;
    std::map<std::string, plugin::WidgetPlugin*> byFileName;
    std::map<std::string, std::vector<std::string>> groups;
    std::vector<std::string> names;
};

} // namespace widget
} // namespace quorvis
