// Relays of the XML-RPC library's log and error messages: the library's callbacks only queue them, and the
// server thread writes them to the log on "xmlrpc.vesk" between requests.
#pragma once

#include <xmlrpcpp/XmlRpcUtil.h>

#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

// A first-in first-out queue of (level, text); any thread may queue, flush writes and empties it.
class VeskXmlRpcMessageHandler
{
public:
    using Message = std::pair<int, std::string>;

    virtual ~VeskXmlRpcMessageHandler() = default;

    void clear();
    bool hasMessage() const;
    // A copy of the queue, oldest first.
    std::deque<Message> getMessages() const;
    virtual void flush() = 0;

protected:
    void queue(int level, const std::string& text);
    // Takes the oldest message; false when there is none.
    bool takeOldest(Message& message);

private:
    mutable std::mutex mutex;
    std::deque<Message> messages;
};

// Level 2 at DEBUG, every other level at INFO.
class VeskXmlRpcLogHandler : public VeskXmlRpcMessageHandler, public XmlRpc::XmlRpcLogHandler
{
public:
    void log(int level, const char* text) override;
    void flush() override;
};

// Every message at ERROR.
class VeskXmlRpcErrorHandler : public VeskXmlRpcMessageHandler, public XmlRpc::XmlRpcErrorHandler
{
public:
    void error(const char* text) override;
    void flush() override;
};

} // namespace vesk
} // namespace plugin
} // namespace quorvis
