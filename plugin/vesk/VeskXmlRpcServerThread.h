// The XML-RPC server and the thread that serves it: the five methods, introspection, the log and error
// relays as the library's process-wide handlers.
#pragma once

#include "plugin/vesk/VeskCommandQueue.h"
#include "plugin/vesk/VeskRpcServerMethods.h"
#include "plugin/vesk/VeskSettings.h"
#include "plugin/vesk/VeskXmlRpcMessageHandler.h"

#include <OpenThreads/Thread>
#include <xmlrpcpp/XmlRpcServer.h>

#include <atomic>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

class VeskXmlRpcServerThread : public OpenThreads::Thread
{
public:
    // Binds and listens on the settings' address (backlog 5). A failure goes to the error relay and the
    // thread then only flushes the relays. Commands go to the queue, which must outlive the thread.
    VeskXmlRpcServerThread(const VeskSettings& settings, VeskCommandQueue& commands);
    // Stops and joins the thread if it still runs.
    ~VeskXmlRpcServerThread() override;

    // Ends the serving loop (a stop flag read between slices), joins the thread, closes the socket and gives
    // the library back the handlers it had before. Idempotent.
    void shutdown();

    bool isListening() const { return listening; }
    VeskXmlRpcLogHandler& getLogRelay() { return logRelay; }
    VeskXmlRpcErrorHandler& getErrorRelay() { return errorRelay; }

    // One request time slice: serve for up to 1/60 s, then flush the log relay, then the error relay.
    static constexpr double workSeconds = 1.0 / 60.0;

protected:
    void run() override;
    void cancelCleanup() override {}

private:
    // The library's own bind takes every interface: bind the socket here and hand it to the server.
    bool bindAndListen(const VeskSettings& settings);

    XmlRpc::XmlRpcServer server;
    VeskXmlRpcLogHandler logRelay;
    VeskXmlRpcErrorHandler errorRelay;
    LoadRpcServerMethod load;
    PauseRpcServerMethod pause;
    ResumeRpcServerMethod resume;
    StopRpcServerMethod stop;
    DisplayMessageRpcServerMethod displayMessage;

    XmlRpc::XmlRpcLogHandler* previousLogHandler;
    XmlRpc::XmlRpcErrorHandler* previousErrorHandler;
    int previousVerbosity;
    bool listening = false;
    std::atomic<bool> stopRequested{false};
    bool shutDown = false;
};

} // namespace vesk
} // namespace plugin
} // namespace quorvis
