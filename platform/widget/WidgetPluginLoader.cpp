/*
 * Turns a folder's XML list into loaded widget plug-ins. loadPlugins() first records all groups
 * and distinct names, then loads each name not yet loaded, so names and groups also include files
 * that fail. A plug-in that loads is indexed by its listed name and offered to the application
 * core for each further role its object supports.
 */
#include "platform/widget/WidgetPluginLoader.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/widget/WidgetPlugin.h"
#include "xml_parser/XMLNode.h"
#include "xml_parser/XMLNodeCreator.h"

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>

#include <algorithm>
#include <fstream>
#include <memory>

namespace quorvis
{
namespace widget
{

QUORVIS_LOG_CATEGORY(widgetLog, "widget");

namespace
{
const char* const listFileName = "widget_plugins.xml";

// Null stands for a file that does not open, a failed parse or a root of another name; the caller
// treats all three alike.
std::unique_ptr<xml_parser::XMLNode> readList(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return nullptr;
    xml_parser::XMLNodeCreator creator;
    creator.setPruneEmptyTags(false);
    const bool parsed = creator.parse(in) != 0;
    // Owned before the result is tested, so a tree left by a failed parse is freed as well.
    std::unique_ptr<xml_parser::XMLNode> root(creator.getRoot());
    return parsed && root && root->is("widgetPlugins") ? std::move(root) : nullptr;
}
} // namespace

bool WidgetPluginLoader::loadPlugins(const std::string& folder)
{
    const QDir dir(QString::fromStdString(folder));
    const std::string listPath = dir.filePath(listFileName).toStdString();
    const std::unique_ptr<xml_parser::XMLNode> list = readList(listPath);
    if (!list)
    {
        QUORVIS_LOG(widgetLog, LEVEL_ERROR, "Cannot read the widget plugin list " << listPath);
        return false;
    }
    for (int g = 0; g < list->getNumChildren(); ++g)
    {
        const xml_parser::XMLNode* group = list->getChild(g);
        if (!group->is("group"))
            continue;
        // Groups with the same name share one entry, and a group without plug-ins still gets an
        // empty one.
        std::vector<std::string>& files = groups[group->getAttributeValue("name")];
        for (int f = 0; f < group->getNumChildren(); ++f)
            if (group->getChild(f)->is("plugin"))
                files.push_back(group->getChild(f)->getValue());
        // The linear search keeps first-mention order, which is also the load order.
        for (const std::string& file : files)
            if (std::find(names.begin(), names.end(), file) == names.end())
                names.push_back(file);
    }

    application::Application* core = application::Application::instance();
    for (const std::string& file : names)
    {
        // Names from earlier calls are still in the list; those already loaded are skipped here.
        if (file.empty() || byFileName.count(file))
            continue;
        // absoluteFilePath() leaves an absolute name unchanged, so the list may also point outside
        // the folder.
        QPluginLoader loader(dir.absoluteFilePath(QString::fromStdString(file)));
        // The metadata is read without running the library's code, so a foreign plug-in is turned
        // away before it is loaded. A missing file has no metadata and ends here too.
        if (loader.metaData().value("IID").toString() != qobject_interface_iid<plugin::WidgetPlugin*>())
        {
            QUORVIS_LOG(widgetLog, LEVEL_WARN, "Skipping " << file << ": not a widget plugin");
            continue;
        }
        QObject* object = loader.instance();
        // instance() gives null when loading fails, and qobject_cast passes null on, so one check
        // covers both failures.
        auto* widgetPlugin = qobject_cast<plugin::WidgetPlugin*>(object);
        if (widgetPlugin == nullptr)
        {
            QUORVIS_LOG(widgetLog, LEVEL_WARN,
                        "Cannot load widget plugin " << file << ": " << loader.errorString().toStdString());
            continue;
        }
        plugins.push_back(widgetPlugin);
        byFileName[file] = widgetPlugin;
        // The cast works on the QObject, so a role is found only if the plug-in names it in
        // Q_INTERFACES.
        if (auto* frame = qobject_cast<application::plugin::FrameUpdatePlugin*>(object))
            core->addFrameUpdatePlugin(frame);
        if (auto* mouse = qobject_cast<application::plugin::MouseHandlerPlugin*>(object))
            core->addMouseHandlerPlugin(mouse);
    }
    return true;
}

plugin::WidgetPlugin* WidgetPluginLoader::getPluginByFileName(const std::string& fileName) const
{
    const auto found = byFileName.find(fileName);
    return found == byFileName.end() ? nullptr : found->second;
}

} // namespace widget
} // namespace quorvis
