#include "plugin/vesk/VeskPlugin.h"
#include "agent/Input.h"
#include "platform/application/Application.h"
#include "platform/scripting/ScriptingManager.h"
#include "plugin/vesk/TextMessageManager.h"
#include "plugin/vesk/VeskLuaModule.h"
#include "qtapplication/QtApplication.h"
#include "utils/CoreConfiguration.h"

#include <QCoreApplication>

#include <lua.hpp>

#include <cstdlib>
#include <iostream>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

bool VeskPlugin::paused = false;

namespace
{

// The live plug-in object, for the exit handler.
VeskPlugin* livePlugin = nullptr;

void setDither(bool on)
{
    if (qtapplication::QtApplication* shell =
            qtapplication::QtApplicationController::instance()->getQtApplication())
        shell->getGraphicsScene().setDitherScreen(on);
}

// Loads the script and hands it the text; the script decides how the text is shown.
void runScript(const char* script, const std::string& text)
{
    scripting::ScriptingManager* scripting = scripting::ScriptingManager::instance();
    scripting->loadFile(script);
    scripting->execute(text);
}

} // namespace

VeskPlugin::VeskPlugin()
    : serverThread(std::make_unique<VeskXmlRpcServerThread>(
          readVeskSettings(utility::CoreConfiguration::getConfigFileName()), commands))
{
    frameClock.start();
    scripting::ScriptingManager* scripting = scripting::ScriptingManager::instance();
    luaopen_quorvis_vesk_plugin_module(scripting->getLuaState());
    lua_pop(scripting->getLuaState(), 1);
    serverThread->start();
    // The host ends without running Qt's event loop: the server stops when the application object goes,
    // before the core and the logging it uses.
    if (QCoreApplication* qt = QCoreApplication::instance())
        connect(qt, &QObject::destroyed, this, [this] { stopServer(); });
    // A process that ends through exit() without either (a lost X connection) must not leave the thread
    // logging into torn-down statics.
    static const int exitHandler = std::atexit(stopAtExit);
    (void)exitHandler;
    livePlugin = this;
    std::cout << "VESK PLUGIN INITIALIZED" << std::endl;
}

VeskPlugin::~VeskPlugin()
{
    livePlugin = nullptr;
    stopServer();
}

void VeskPlugin::stopAtExit()
{
    if (livePlugin)
        livePlugin->stopServer();
}

void VeskPlugin::stopServer()
{
    if (serverThread)
        serverThread->shutdown();
}

void VeskPlugin::frameUpdate()
{
    const double seconds = frameClock.restart();
    for (const VeskCommand& command : commands.take())
        carryOut(command);
    TextMessageManager::instance()->update(seconds);
    if (application::Application::instance()->getNumJoysticks() == 0 && !warningShown)
    {
        runScript(warningScript, warningText);
        warningShown = true;
    }
}

void VeskPlugin::carryOut(const VeskCommand& command)
{
    switch (command.kind)
    {
    case VeskCommand::Kind::Pause:
        pause();
        break;
    case VeskCommand::Kind::Resume:
        unpause();
        break;
    case VeskCommand::Kind::Stop:
        application::Application::instance()->stop();
        break;
    case VeskCommand::Kind::DisplayMessage:
        runScript(messageScript, command.text);
        break;
    }
}

void VeskPlugin::pause()
{
    togglePause(true);
}

void VeskPlugin::unpause()
{
    togglePause(false);
}

void VeskPlugin::togglePause(bool on)
{
    if (on == paused)
        return;
    agent::Input::instance()->setEnabled(!on);
    paused = on;
    setDither(on);
}

} // namespace vesk
} // namespace plugin
} // namespace quorvis
