/*
 * Runs an XML-RPC server on its own thread, bound to one configured address. The constructor
 * installs the relays as the library's handlers and opens the socket, so the port is taken before
 * the thread starts. The loop then alternates a slice of serving with a flush of both relays.
 * Shutdown stops the loop, joins, and only then closes the server and restores the handlers.
 */
#include "plugin/vesk/VeskXmlRpcServerThread.h"

#include <xmlrpcpp/XmlRpcSocket.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

// The initialisers read the library's current handlers and verbosity before the body replaces
// them; shutdown needs these values to put them back.
VeskXmlRpcServerThread::VeskXmlRpcServerThread(const VeskSettings& settings, VeskCommandQueue& commands)
    : load(server, commands), pause(server, commands), resume(server, commands), stop(server, commands),
      displayMessage(server, commands), previousLogHandler(XmlRpc::XmlRpcLogHandler::getLogHandler()),
      previousErrorHandler(XmlRpc::XmlRpcErrorHandler::getErrorHandler()),
      previousVerbosity(XmlRpc::getVerbosity())
{
    XmlRpc::XmlRpcLogHandler::setLogHandler(&logRelay);
    XmlRpc::XmlRpcErrorHandler::setErrorHandler(&errorRelay);
    XmlRpc::setVerbosity(5);
    if (settings.valid)
        listening = bindAndListen(settings);
    server.enableIntrospection(true);
}

VeskXmlRpcServerThread::~VeskXmlRpcServerThread()
{
    shutdown();
}

bool VeskXmlRpcServerThread::bindAndListen(const VeskSettings& settings)
{
    const std::string where = settings.listen();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(settings.port));
    if (inet_pton(AF_INET, settings.address.c_str(), &address.sin_addr) != 1)
    {
        errorRelay.error(("XmlRpcServer::bindAndListen: invalid address " + where).c_str());
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
    {
        errorRelay.error((std::string("XmlRpcServer::bindAndListen: could not create socket (") +
                          std::strerror(errno) + ")")
                             .c_str());
        return false;
    }
    // The chain stops at the first failing step, so errno still belongs to the step named here.
    const char* failed = nullptr;
    if (!XmlRpc::XmlRpcSocket::setNonBlocking(fd))
        failed = "could not set socket to non-blocking input mode";
    else if (!XmlRpc::XmlRpcSocket::setReuseAddr(fd))
        failed = "could not set SO_REUSEADDR socket option";
    else if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        failed = "could not bind to";
    else if (::listen(fd, 5) != 0)
        failed = "could not set socket in listening mode on";
    if (failed)
    {
        // Copied before close, which may change errno.
        const std::string reason = std::strerror(errno);
        ::close(fd);
        errorRelay.error(
            (std::string("XmlRpcServer::bindAndListen: ") + failed + " " + where + " (" + reason + ")")
                .c_str());
        return false;
    }
    // From here the server owns the descriptor; registering it as a readable source makes work()
    // notice incoming connections.
    server.setfd(fd);
    server.get_dispatch()->addSource(&server, XmlRpc::XmlRpcDispatch::ReadableEvent);
    logRelay.log(2, ("XmlRpcServer::bindAndListen: server listening on " + where).c_str());
    return true;
}

void VeskXmlRpcServerThread::run()
{
    while (!stopRequested)
    {
        // Without a socket the thread sleeps for the same slice, 16666 microseconds, so it neither
        // spins nor delays the flushes.
        if (listening)
            server.work(workSeconds);
        else
            OpenThreads::Thread::microSleep(static_cast<unsigned>(workSeconds * 1e6));
        logRelay.flush();
        errorRelay.flush();
    }
}

void VeskXmlRpcServerThread::shutdown()
{
    if (shutDown)
        return;
    shutDown = true;
    // The loop sees the flag after its current slice of at most 1/60 s.
    stopRequested = true;
    // The loop uses the server and the relays, so it must have ended before they are touched
    // below.
    if (isRunning())
        join();
    server.shutdown();
    logRelay.flush();
    errorRelay.flush();
    // The relays are members of this object, so the library must stop pointing at them before they
    // are destroyed.
    XmlRpc::XmlRpcLogHandler::setLogHandler(previousLogHandler);
    XmlRpc::XmlRpcErrorHandler::setErrorHandler(previousErrorHandler);
    XmlRpc::setVerbosity(previousVerbosity);
}

} // namespace vesk
} // namespace plugin
} // namespace quorvis
