/*
 * Holds library messages in a mutex-guarded queue until a flush writes them to the log. The
 * callbacks log and error only append; each flush takes messages one at a time, oldest first, and
 * chooses the log level.
 */
#include "plugin/vesk/VeskXmlRpcMessageHandler.h"
#include "logging/Logger.h"

namespace quorvis
{
namespace plugin
{
namespace vesk
{

QUORVIS_LOG_CATEGORY(xmlrpcLog, "xmlrpc.vesk");
// Obtained with the library, as the plug-in's DIS side would write to it; nothing does yet.
QUORVIS_LOG_CATEGORY(disLog, "dis.vesk");

void VeskXmlRpcMessageHandler::clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    messages.clear();
}

bool VeskXmlRpcMessageHandler::hasMessage() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return !messages.empty();
}

std::deque<VeskXmlRpcMessageHandler::Message> VeskXmlRpcMessageHandler::getMessages() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return messages;
}

void VeskXmlRpcMessageHandler::queue(int level, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex);
    messages.emplace_back(level, text);
}

bool VeskXmlRpcMessageHandler::takeOldest(Message& message)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (messages.empty())
        return false;
    message = std::move(messages.front());
    messages.pop_front();
    return true;
}

void VeskXmlRpcLogHandler::log(int level, const char* text)
{
    // A null text is queued as an empty message, since a std::string must not be built from a null
    // pointer.
    queue(level, text ? text : "");
}

void VeskXmlRpcLogHandler::flush()
{
    Message message;
    // The lock is held inside takeOldest only, not while logging, so callbacks can queue
    // meanwhile; what they add is written by this same loop.
    while (takeOldest(message))
    {
        if (message.first == 2)
            QUORVIS_LOG(xmlrpcLog, LEVEL_DEBUG, message.second);
        else
            QUORVIS_LOG(xmlrpcLog, LEVEL_INFO, message.second);
    }
}

void VeskXmlRpcErrorHandler::error(const char* text)
{
    // The level is a filler here: flush ignores it and writes at ERROR.
    queue(0, text ? text : "");
}

void VeskXmlRpcErrorHandler::flush()
{
    Message message;
    while (takeOldest(message))
        QUORVIS_LOG(xmlrpcLog, LEVEL_ERROR, message.second);
}

} // namespace vesk
} // namespace plugin
} // namespace quorvis
