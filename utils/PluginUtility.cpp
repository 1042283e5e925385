/*
 * Finds and loads Qt plug-ins and logs the stages under one category. The loadPlugins template in
 * the header drives it: logPluginCount once, then for each file loadPluginObject, which resolves
 * the name against applicationDirectory, and logPluginCast for the objects that loaded.
 */
#include "utils/PluginUtility.h"
#include "logging/Logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace quorvis
{
namespace utility
{

QUORVIS_LOG_CATEGORY(pluginLog, "plugin");

std::string applicationDirectory()
{
    // Before the Qt application exists (the host reads its configuration first) Qt knows no folder.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath().toStdString();
    // On Linux this link points to the running executable. When it cannot be read the target is
    // empty, and the current directory is used instead.
    const QFileInfo executable(QStringLiteral("/proc/self/exe"));
    return executable.symLinkTarget().isEmpty()
               ? QDir::currentPath().toStdString()
               : QFileInfo(executable.symLinkTarget()).absolutePath().toStdString();
}

namespace detail
{

QObject* loadPluginObject(const std::string& fileName)
{
    QUORVIS_LOG(pluginLog, LEVEL_DEBUG, "Attempting to load " << fileName << " plugin file.");
    const QDir folder(QString::fromStdString(applicationDirectory()));
    // An absolute name passes through absoluteFilePath unchanged; a relative one is joined to the
    // folder.
    QPluginLoader loader(folder.absoluteFilePath(QString::fromStdString(fileName)));
    QUORVIS_LOG(pluginLog, LEVEL_DEBUG, "Created plugin loader to load " << fileName << " plugin file.");
    // Loads the library if needed and creates the root object; null covers a failure of either
    // step.
    QObject* object = loader.instance();
    if (object == nullptr)
        QUORVIS_LOG(pluginLog, LEVEL_WARN,
                    "Error trying to load " << fileName << ": " << loader.errorString().toStdString());
    // The loader goes out of scope without unloading, so the plug-in stays loaded.
    return object;
}

void logPluginCast(const std::string& fileName, bool succeeded)
{
    // Files that did not load never get here, because loadPlugins skips them after the warning in
    // loadPluginObject.
    if (succeeded)
        QUORVIS_LOG(pluginLog, LEVEL_DEBUG, "Successfully loaded " << fileName << " plugin file.");
    else
        QUORVIS_LOG(pluginLog, LEVEL_FATAL,
                    "Error trying to cast plugin " << fileName << " (plugin is the wrong type)");
}

void logPluginCount(std::size_t count)
{
    QUORVIS_LOG(pluginLog, LEVEL_DEBUG, "Attempting to load " << count << " plugin files.");
}

} // namespace detail

} // namespace utility
} // namespace quorvis
