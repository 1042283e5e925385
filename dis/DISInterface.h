// The process-wide DIS endpoint: one UDP broadcast socket for sending and receiving, the receive loop
// and its queues for PDU-handler plug-ins, the recorder and player, and the PDU senders.
#pragma once

#include "dis/DIS_XMLHandler.h"
#include "dis/PduHandlerPlugin.h"
#include "dis/logger/DISLogger.h"
#include "platform/gmtl/Vec.h"
#include "platform/pdu/Action_Request_PDU.h"
#include "platform/pdu/Entity_State_PDU.h"
#include "platform/pdu/EnvironmentRecords.h"

#include <OpenThreads/Mutex>
#include <plib/netSocket.h>

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvis
{
namespace dis
{

class DISInterface
{
public:
    using PduQueue = std::deque<std::unique_ptr<KDIS::PDU::Header>>;
    using EntityStateQueue = std::deque<std::unique_ptr<KDIS::PDU::Entity_State_PDU>>;

    // Created on first use (no lock: the first call comes from the main thread before any other).
    static DISInterface* instance();
    // Destroys the endpoint (its logger, socket and every queued PDU); a no-op when there is none.
    static void kill();
    static DISInterface* singleton;

    // Configuration, set by the "/config/dis" reader.
    bool isEnabled() const { return disMode; }
    bool isSoilServerMode() const { return soilServerMode; }
    bool isStandAloneSoilServer() const { return standAloneSoilServer; }
    float getSendPagesTimeout() { return sendPagesTimeout; }
    const std::string& getSubnet() const { return subnet; }
    int getSendPort() const { return sendPort; }
    int getReceivePort() const { return receivePort; }
    int getApplicationID() const { return applicationID; }
    int getSiteID() const { return siteID; }
    int getExerciseID() const { return exerciseID; }
    float getGridExportInterval() const { return gridExportInterval; }
    const std::string& getModelFile() const { return modelFile; }
    float getHeightMapDecalColorScale() const { return heightMapDecalColorScale; }
    int getHeightMapDecalWriteTimeout() const { return heightMapDecalWriteTimeout; }
    int getHeightMapDecalCacheLimit() const { return heightMapDecalCacheLimit; }

    // The configuration reader, for the host to register with its XML reader.
    xml_parser::XMLHandler& getXMLHandler() { return xmlHandler; }
    // The local /24 network's broadcast address ("a.b.c.255") of the local host's address.
    static std::string findSubnet();
    // The local host's IPv4 address, most significant byte first.
    static void getMyIP(unsigned char ip[4]);

    // One pass of the receive loop: with `loop` false, waits up to 100 ms for one datagram and handles it;
    // with `loop` true, handles datagrams until none is waiting. Bad datagrams are dropped with a WARN.
    void run(bool loop);

    // The plug-in's types get queued from now on. Call only while the receive thread is not running.
    void registerPduHandler(plugin::PduHandlerPlugin* handler);
    // Removes the plug-in from its types' lists; the types stay and are still queued.
    void unregisterPduHandler(plugin::PduHandlerPlugin* handler);

    // Hands out every queued PDU (other than Entity State), oldest first, from both queues; the caller
    // owns them. May run while the receive thread queues.
    PduQueue takeQueuedPDUs();
    // Hands out every queued Entity State PDU, oldest first; the caller owns them.
    EntityStateQueue takeQueuedEntityStatePDUs();

    DISLogger* getDISLogger() { return disLogger.get(); }
    int getEntityID() const { return entityID; }

    // Stamps exercise (low 8 bits), version and an absolute time, encodes and sends to the subnet.
    // Answers the bytes sent: 0 when DIS is off, there is no socket, or the PDU does not encode into
    // 8192 bytes (ERROR); a negative sendto result as it came. Safe from several threads at once.
    int sendPDU(KDIS::PDU::Header& pdu);

    void sendEntityStatePDU();
    void sendActionRequestRPDU(KDIS::DATA_TYPE::ENUMS::ActionID actionID);
    void sendActionResponsePDU(const KDIS::PDU::Action_Request_PDU& request,
                               KDIS::DATA_TYPE::ENUMS::RequestStatus status);
    void sendAtmosphericUpdate(float temperature, float pressure, float humidity, float cloudCover);
    void sendCelestialUpdate(unsigned char month, unsigned char day, unsigned char hour,
                             unsigned char minute);
    void sendWindUpdate(float speed, float direction, float gust);
    void sendPrecipitationUpdate(unsigned char type, unsigned char intensity, unsigned char coverage,
                                 unsigned char duration, float rate);
    void sendGroundFogUpdate(unsigned char type, float density, float height);
    void sendDetonation(const gmtl::Vec3d& position, const KDIS::DATA_TYPE::EntityType& munition,
                        KDIS::DATA_TYPE::ENUMS::WarheadType warhead);
    void sendDetonation(const gmtl::Vec3d& position, KDIS::DATA_TYPE::ENUMS::WarheadType warhead);
    void sendDetonation(const gmtl::Vec3d& position);
    void setCurrentMunitionType(const KDIS::DATA_TYPE::EntityType& munition)
    {
        currentMunitionType = munition;
    }
    void setCurrentWarheadType(KDIS::DATA_TYPE::ENUMS::WarheadType warhead) { currentWarheadType = warhead; }
    void sendEventReportRPDU(KDIS::DATA_TYPE::ENUMS::EventType eventType, bool toAll,
                             unsigned short application);
    // True unless encoding or sending failed (also true when DIS is off and nothing was sent).
    bool sendFltChanged(const std::string& text);
    // Simulation time: `hour`, and ((a * 60 + b) * 60 + c) * 2 past the hour.
    void sendStartResumePDU(unsigned int a, unsigned int b, unsigned int c, int hour);
    void sendStopFreezePDU(KDIS::DATA_TYPE::ENUMS::StopFreezeReason reason);
    void sendStopFreezePDUForRecess();

    // One height page. With `toAll` it goes to every station (receiving id 65535/65535); otherwise to
    // `requester`'s simulation (which must not be null), naming it as requestor when `setRequestor`.
    // A page whose PDU exceeds 8192 bytes is not sent (ERROR): nothing splits a page.
    void sendDigUpdate(unsigned int columns, unsigned int rows, float scale, const gmtl::Vec3d& southWest,
                       const gmtl::Vec3d& northWest, const gmtl::Vec3d& southEast,
                       const std::vector<unsigned short>& heights,
                       const KDIS::DATA_TYPE::EntityIdentifier* requester, bool toAll, bool setRequestor);
    // One soil page, addressed as sendDigUpdate.
    void sendSoilAttributeUpdate(unsigned int columns, unsigned int rows, unsigned char numAttributes,
                                 unsigned int maxSegmentMass, unsigned int maxSegmentLength,
                                 const gmtl::Vec3d& southWest, const gmtl::Vec3d& northWest,
                                 const gmtl::Vec3d& southEast, const std::vector<unsigned char>& numSegments,
                                 const std::vector<unsigned short>& segmentLengths,
                                 const std::vector<unsigned char>& attributeValues,
                                 const std::vector<unsigned char>& attributeTypes,
                                 const KDIS::DATA_TYPE::EntityIdentifier* requester, bool toAll,
                                 bool setRequestor);

protected:
    DISInterface();
    ~DISInterface();

    // Exchanges the back queues (filled by the receive thread) with the front queues.
    void swapQueues();
    void allocateQueues();
    void deallocateQueues();

    // Hours since 1970 (UTC) and the time past the hour in the DIS time-stamp form (the count of
    // 3600/2^31 s shifted left one bit, bit 0 set for absolute time).
    KDIS::DATA_TYPE::ClockTime getRealWorldTime() const;

    std::unique_ptr<PduQueue> pduBackQueue, pduFrontQueue;
    std::unique_ptr<EntityStateQueue> entityStateBackQueue, entityStateFrontQueue;

private:
    friend class xml_parser::DIS_XMLHandler;

    // Loads plug-ins not loaded yet and, with DIS on, (re)opens the socket and creates the recorder.
    void initialize();
    void loadPlugins();
    void queuePDUs(std::unique_ptr<KDIS::PDU::Header> pdu);
    KDIS::DATA_TYPE::EntityIdentifier ownID() const;
    void sendEnvironmentalProcessPDU(const KDIS::DATA_TYPE::EnvironmentRecordPtr& state);
    // Encodes `pdu` into `stream`; false (with an ERROR) when that fails or the PDU does not fit a datagram.
    bool encode(KDIS::PDU::Header& pdu, KDIS::KDataStream& stream) const;

    bool disMode = false;
    int version = 7;
    bool soilServerMode = false;
    bool standAloneSoilServer = false;
    float sendPagesTimeout = 0.0f;
    std::string subnet;
    int sendPort = 0;
    int receivePort = 0;
    int applicationID = 0;
    int siteID = 0;
    int exerciseID = 0;
    float gridExportInterval = 0.0f;
    std::string modelFile;
    float heightMapDecalColorScale = 15.0f;
    int heightMapDecalWriteTimeout = 5;
    int heightMapDecalCacheLimit = 5;

    std::unique_ptr<netSocket> socket;
    netAddress sendAddress;
    KDIS::DATA_TYPE::EntityType currentMunitionType;
    KDIS::DATA_TYPE::ENUMS::WarheadType currentWarheadType = KDIS::DATA_TYPE::ENUMS::HighExplosive;
    OpenThreads::Mutex queueMutex;
    int entityID = 9000;
    unsigned int requestID = 0;
    xml_parser::DIS_XMLHandler xmlHandler;
    std::unique_ptr<DISLogger> disLogger;
    std::map<int, std::list<plugin::PduHandlerPlugin*>> pduHandlers;
    KDIS::KDataStream receiveStream{KDIS::Big_Endian};
    std::size_t pluginsLoaded = 0;
};

} // namespace dis
} // namespace quorvis
