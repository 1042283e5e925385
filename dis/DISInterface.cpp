/*
 * Sets up the DIS endpoint and moves received datagrams to their consumers. Configuration loads
 * the plug-ins and, with DIS on, opens the socket and creates the recorder. The receive loop
 * decodes each datagram, offers it to the recorder and puts it on a back queue if its type was
 * registered. Consumers then take the front and back queues together in one locked step.
 * queueMutex guards the queues only, not the handler map, so registration must not overlap with
 * receiving.
 */
#include "dis/DISInterface.h"

#include "logging/Logger.h"
#include "platform/pdu/PDU_Factory.h"
#include "utils/PluginUtility.h"

#include <OpenThreads/ScopedLock>
#include <arpa/inet.h>

#include <cerrno>

namespace quorvis
{
namespace dis
{
QUORVIS_LOG_CATEGORY(disCategory, "dis");

DISInterface* DISInterface::singleton = nullptr;

DISInterface* DISInterface::instance()
{
    if (!singleton)
        singleton = new DISInterface();
    return singleton;
}

void DISInterface::kill()
{
    delete singleton;
    // Clearing the pointer lets a later instance() build a new endpoint; pointers handed out
    // earlier are dangling from here on.
    singleton = nullptr;
}

DISInterface::DISInterface()
{
    allocateQueues();
}

DISInterface::~DISInterface()
{
    disLogger.reset();
    if (socket)
        socket->close();
    socket.reset();
    deallocateQueues();
}

std::string DISInterface::findSubnet()
{
    unsigned char ip[4];
    getMyIP(ip);
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + ".255";
}

void DISInterface::getMyIP(unsigned char ip[4])
{
    const char* host = netAddress::getLocalHost();
    // inet_addr answers in network byte order, and ntohl makes the first octet the top byte on any
    // CPU: 0x01020304 gives 1, 2, 3, 4.
    const unsigned int address = ntohl(inet_addr(host ? host : "127.0.0.1"));
    ip[0] = (address >> 24) & 0xFF;
    ip[1] = (address >> 16) & 0xFF;
    ip[2] = (address >> 8) & 0xFF;
    ip[3] = address & 0xFF;
}

void DISInterface::initialize()
{
    // Runs before the mode check, so plug-ins are loaded and registered even with DIS off.
    loadPlugins();
    if (!disMode)
        return;

    // Static rather than a member, so the network library is started once per process even when
    // kill() and instance() create a new endpoint.
    static bool netInitialised = false;
    if (!netInitialised)
    {
        netInit();
        netInitialised = true;
    }

    // A second configuration pass replaces what the first one opened.
    disLogger.reset();
    if (socket)
        socket->close();
    socket = std::make_unique<netSocket>();
    // The false asks for a datagram (UDP) socket instead of a stream.
    if (!socket->open(false))
    {
        QUORVIS_LOG(disCategory, LEVEL_ERROR, "error opening socket. Error " << errno);
        // With no socket run() returns at once, while the recorder below is still created.
        socket.reset();
    }
    else
    {
        // The draining mode of run() depends on this: a blocking socket would hang on the read
        // after the last datagram.
        socket->setBlocking(false);
        sendAddress.set(subnet.c_str(), sendPort);
        // The system refuses to send to a broadcast address unless the socket has this option.
        socket->setBroadcast(true);
        // The empty host binds to every local interface. A failed bind is only logged and the
        // socket stays open.
        if (socket->bind("", receivePort) == -1)
            QUORVIS_LOG(disCategory, LEVEL_ERROR, "Error connecting socket. Code:" << errno);
    }

    disLogger = std::make_unique<DISLogger>();
    disLogger->setSubnet(subnet, sendPort);
    disLogger->setExerciseID(exerciseID);
    disLogger->setApplicationID(applicationID);
    disLogger->setSideID(siteID);
}

void DISInterface::loadPlugins()
{
    const auto& names = xmlHandler.getPluginFileNames();
    // Takes only the names added since the last pass: with 2 loaded and 3 listed, just the third.
    // The min keeps the start iterator within the list if it has become shorter.
    const std::vector<std::string> fresh(
        names.begin() + std::ptrdiff_t(std::min(pluginsLoaded, names.size())), names.end());
    pluginsLoaded = names.size();
    for (plugin::PduHandlerPlugin* handler : utility::loadPlugins<plugin::PduHandlerPlugin>(fresh))
        registerPduHandler(handler);
}

void DISInterface::run(bool loop)
{
    if (!socket)
        return;
    if (!loop)
    {
        // select expects a null-terminated list. A timeout and an error both end the pass here,
        // without a read.
        netSocket* reads[] = {socket.get(), nullptr};
        if (netSocket::select(reads, nullptr, 100) <= 0)
            return;
        QUORVIS_LOG(disCategory, LEVEL_DEBUG, "Something incoming");
    }
    char buffer[KDIS::MAX_PDU_SIZE];
    KDIS::UTILS::PDU_Factory factory;
    do
    {
        // The try sits inside the loop, so a datagram that fails to decode costs only itself and
        // the drain goes on with the next one.
        try
        {
            QUORVIS_LOG(disCategory, LEVEL_DEBUG, "Recving");
            netAddress from;
            const int received = socket->recvfrom(buffer, sizeof buffer, 0, &from);
            if (received < 0)
            {
                // With nothing left to read a non-blocking socket answers EAGAIN: the normal end of a drain.
                if (received == -1 && netSocket::isNonBlockingError())
                    QUORVIS_LOG(disCategory, LEVEL_DEBUG, "No datagram waiting");
                else if (received == -1)
                    QUORVIS_LOG(disCategory, LEVEL_ERROR, "Error Receiving from socket");
                return;
            }
            QUORVIS_LOG(disCategory, LEVEL_DEBUG, "Received from " << from.getHost());
            QUORVIS_LOG(disCategory, LEVEL_DEBUG, "Queueing PDU");
            // The stream is reused between datagrams, so bytes left by an earlier one, perhaps
            // half decoded, must go first.
            receiveStream.Clear();
            receiveStream.CopyFromBuffer(buffer, std::size_t(received));
            std::unique_ptr<KDIS::PDU::Header> pdu = factory.Decode(receiveStream);
            // Recording comes before the type filter, so the recorder also gets PDUs that no
            // plug-in asked for.
            if (disLogger && disLogger->isRecording())
                disLogger->updateRecord(receiveStream, pdu.get());
            queuePDUs(std::move(pdu));
        }
        catch (const std::exception& e)
        {
            QUORVIS_LOG(disCategory, LEVEL_WARN, "Dropped a received datagram: " << e.what());
        }
    } while (loop);
}

void DISInterface::queuePDUs(std::unique_ptr<KDIS::PDU::Header> pdu)
{
    const int type = pdu->GetPDUType();
    // Uses find because operator[] would insert the type, and it would then count as handled from
    // the next PDU on.
    if (pduHandlers.find(type) == pduHandlers.end())
        return;
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(queueMutex);
    // Entity State PDUs have a queue of their own with the concrete type, so ownership is released
    // and wrapped again. The cast relies on the factory building that class for this type number.
    if (type == KDIS::DATA_TYPE::ENUMS::Entity_State_PDU_Type)
        entityStateBackQueue->emplace_back(static_cast<KDIS::PDU::Entity_State_PDU*>(pdu.release()));
    else
        pduBackQueue->push_back(std::move(pdu));
}

void DISInterface::registerPduHandler(plugin::PduHandlerPlugin* handler)
{
    for (int type : handler->getPduTypes())
        pduHandlers[type].push_back(handler);
}

void DISInterface::unregisterPduHandler(plugin::PduHandlerPlugin* handler)
{
    // Removes every occurrence, so a plug-in registered twice is gone after one call.
    for (int type : handler->getPduTypes())
        pduHandlers[type].remove(handler);
}

void DISInterface::swapQueues()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(queueMutex);
    // Only the pointers change places, so the lock is held briefly however many PDUs are queued.
    std::swap(pduBackQueue, pduFrontQueue);
    std::swap(entityStateBackQueue, entityStateFrontQueue);
}

namespace
{
// What a consumer left in the front queue is older than what the back queue gathered since.
template <class Queue> Queue takeAll(Queue& front, Queue& back)
{
    // The caller must hold queueMutex. With 1, 2 in front and 3 in back the result is 1, 2, 3, and
    // both queues end up empty.
    Queue out;
    out.swap(front);
    for (auto& pdu : back)
        out.push_back(std::move(pdu));
    // The moves left null pointers behind, which must not be handed out on the next call.
    back.clear();
    return out;
}
} // namespace

DISInterface::PduQueue DISInterface::takeQueuedPDUs()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(queueMutex);
    return takeAll(*pduFrontQueue, *pduBackQueue);
}

DISInterface::EntityStateQueue DISInterface::takeQueuedEntityStatePDUs()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(queueMutex);
    return takeAll(*entityStateFrontQueue, *entityStateBackQueue);
}

void DISInterface::allocateQueues()
{
    // The queueing and taking methods use these pointers unchecked, so the constructor creates all
    // four before anything else can run.
    pduBackQueue = std::make_unique<PduQueue>();
    pduFrontQueue = std::make_unique<PduQueue>();
    entityStateBackQueue = std::make_unique<EntityStateQueue>();
    entityStateFrontQueue = std::make_unique<EntityStateQueue>();
}

void DISInterface::deallocateQueues()
{
    // The queues own their PDUs, so whatever no consumer took is freed with them.
    pduBackQueue.reset();
    pduFrontQueue.reset();
    entityStateBackQueue.reset();
    entityStateFrontQueue.reset();
}

} // namespace dis
} // namespace quorvis
