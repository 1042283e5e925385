/*
 * Loads plug-in files and registers the resulting objects with the core. A file passes three gates
 * in turn: readable metadata, a known interface id, and successful instantiation; failing one logs
 * a warning and moves on to the next file. What passes is asked for its roles and handed to the
 * matching lists, so call order follows file order.
 */
#include "platform/application/PluginRoles.h"
#include "logging/Logger.h"
#include "platform/application/Application.h"
#include "platform/application/DropFileHandler.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "platform/application/JoystickHandlerPlugin.h"
#include "platform/application/MouseHandlerPlugin.h"
#include "platform/application/ScenePlugin.h"
#include "utils/PluginUtility.h"

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>

namespace quorvis
{
namespace application
{

QUORVIS_LOG_CATEGORY(rolesLog, "application");

bool PluginRoles::isApplicationInterface(const std::string& interfaceId)
{
    // The ids come from the interface declarations themselves, so a changed id string needs no
    // edit here; a new role does.
    for (const char* id :
         {qobject_interface_iid<plugin::FrameUpdatePlugin*>(), qobject_interface_iid<plugin::ScenePlugin*>(),
          qobject_interface_iid<plugin::MouseHandlerPlugin*>(),
          qobject_interface_iid<plugin::JoystickHandlerPlugin*>(), qobject_interface_iid<DropFileHandler*>()})
        if (interfaceId == id)
            return true;
    return false;
}

int PluginRoles::load(const std::vector<std::string>& files)
{
    const QDir folder(QString::fromStdString(utility::applicationDirectory()));
    int taken = 0;
    for (const std::string& file : files)
    {
        // An absolute path passes through unchanged, while a bare name is resolved against the
        // program's folder. The loader's end at the close of the loop body does not unload the
        // library, so the registered pointers stay valid.
        QPluginLoader loader(folder.absoluteFilePath(QString::fromStdString(file)));
        if (loader.metaData().isEmpty())
        {
            QUORVIS_LOG(rolesLog, LEVEL_WARN,
                        "Cannot read plugin " << file << ": " << loader.errorString().toStdString());
            continue;
        }
        // Metadata is read without running the plug-in's code, which lets a foreign plug-in be
        // turned away before its library is initialised.
        const std::string interfaceId = loader.metaData().value("IID").toString().toStdString();
        if (!isApplicationInterface(interfaceId))
        {
            QUORVIS_LOG(rolesLog, LEVEL_WARN,
                        "Skipping plugin " << file << ": interface id \"" << interfaceId
                                           << "\" is no application plugin role");
            continue;
        }
        // This loads the library and creates its root object; null means that failed, for instance
        // on an unresolved symbol.
        QObject* object = loader.instance();
        if (object == nullptr)
        {
            QUORVIS_LOG(rolesLog, LEVEL_WARN,
                        "Cannot load plugin " << file << ": " << loader.errorString().toStdString());
            continue;
        }
        takeRoles(object);
        ++taken;
        QUORVIS_LOG(rolesLog, LEVEL_INFO, "Loaded plugin " << file);
    }
    return taken;
}

void PluginRoles::takeRoles(QObject* object)
{
    // Separate tests rather than an else chain, because one object may implement several
    // interfaces: a plug-in for both mouse and joystick is registered for both, whichever id its
    // metadata names.
    if (auto* frame = qobject_cast<plugin::FrameUpdatePlugin*>(object))
        application.addFrameUpdatePlugin(frame);
    if (auto* mouse = qobject_cast<plugin::MouseHandlerPlugin*>(object))
        application.addMouseHandlerPlugin(mouse);
    if (auto* drop = qobject_cast<DropFileHandler*>(object))
        application.addDropFileHandler(drop);
    if (auto* joystick = qobject_cast<plugin::JoystickHandlerPlugin*>(object))
    {
        application.getJoysticks().addHandler(joystick);
        joystickHandlers.push_back(joystick);
    }
    if (auto* scene = qobject_cast<plugin::ScenePlugin*>(object))
        scene->setScene(application.getSceneData());
}

} // namespace application
} // namespace quorvis
