// The remote-control plug-in: an XML-RPC server on a thread of its own whose commands are carried out in the
// frame hook, the on-screen text's countdown, and the no-joystick warning.
#pragma once

#include "platform/application/FrameUpdatePlugin.h"
#include "plugin/vesk/VeskCommandQueue.h"
#include "plugin/vesk/VeskXmlRpcServerThread.h"
#include "utils/Stopwatch.h"

#include <QObject>

#include <memory>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

// The listening address comes from the configuration file's section "/config/vesk" (see VeskSettings.h).
class VeskPlugin : public QObject, public application::plugin::FrameUpdatePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "quorvis::application::plugin::FrameUpdatePlugin")
    Q_INTERFACES(quorvis::application::plugin::FrameUpdatePlugin)

public:
    VeskPlugin();
    // Stops the server first: its thread uses the relays and methods.
    ~VeskPlugin() override;

    // Main thread: the remote commands queued since the last frame, the text's countdown, the warning.
    void frameUpdate() override;
    void postFrameUpdate() override {}

    // Inputs off, the view dithered (if not paused yet).
    static void pause();
    // Inputs on, no dither (if paused).
    static void unpause();
    static bool isPaused() { return paused; }

    static constexpr const char* messageScript = "assets/visualizers/scripts/vesk/display_message.lua";
    static constexpr const char* warningScript = "assets/visualizers/scripts/vesk/display_warning.lua";
    static constexpr const char* warningText =
        "NO JOYSTICK DETECTED!\nPLUG IN A JOYSTICK AND EXIT THE\nPALVEX TESTBED APPLICATION.";

protected:
    static void togglePause(bool paused);

private:
    void carryOut(const VeskCommand& command);
    // Ends the server; runs once, at destruction, when the application object goes or at exit.
    void stopServer();
    static void stopAtExit();

    VeskCommandQueue commands;
    std::unique_ptr<VeskXmlRpcServerThread> serverThread;
    utility::Stopwatch frameClock;
    bool warningShown = false;

    static bool paused;
};

} // namespace vesk
} // namespace plugin
} // namespace quorvis
