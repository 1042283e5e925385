// Loading Qt plug-ins by file name and picking those that implement an interface.
#pragma once

#include <QObject>

#include <string>
#include <vector>

namespace quorvis
{
namespace utility
{

// The folder of the running program: the Qt application's folder, or the executable's own folder while no
// Qt application object exists yet.
std::string applicationDirectory();

namespace detail
{
// Loads the plug-in file `fileName` (absolute, or relative to applicationDirectory(); Qt adds the "lib"
// prefix and ".so" suffix when missing) and answers its root object, or null with a WARN on "plugin".
// The plug-in stays loaded; Qt owns the object.
QObject* loadPluginObject(const std::string& fileName);

// Logs the outcome of the interface cast of one plug-in on "plugin".
void logPluginCast(const std::string& fileName, bool succeeded);

// Logs at DEBUG on "plugin" how many files are about to be loaded.
void logPluginCount(std::size_t count);
} // namespace detail

// Appends to `plugins`, in the order of `fileNames`, the interface T of every plug-in that loads and
// implements it (found by T's interface id, the one declared with Q_DECLARE_INTERFACE). Files that do not
// load or have another interface are logged and skipped. Never fails. The caller owns neither the objects
// nor their libraries.
template <typename T> void loadPlugins(std::vector<T*>& plugins, const std::vector<std::string>& fileNames)
{
    detail::logPluginCount(fileNames.size());
    for (const std::string& fileName : fileNames)
    {
        QObject* object = detail::loadPluginObject(fileName);
        if (object == nullptr)
            continue;
        T* plugin = qobject_cast<T*>(object);
        detail::logPluginCast(fileName, plugin != nullptr);
        if (plugin != nullptr)
            plugins.push_back(plugin);
    }
}

// As above, answering the loaded plug-ins.
template <typename T> std::vector<T*> loadPlugins(const std::vector<std::string>& fileNames)
{
    std::vector<T*> plugins;
    loadPlugins(plugins, fileNames);
    return plugins;
}

} // namespace utility
} // namespace quorvis
