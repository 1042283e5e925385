#include "dis/logger/DISLogger.h"

#include "logging/Logger.h"
#include "platform/pdu/PDU_Factory.h"

#include <OpenThreads/ScopedLock>

#include <SDL2/SDL_timer.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quorvis
{
namespace dis
{
QUORVIS_LOG_CATEGORY(loggerCategory, "dis.logger");

namespace
{
unsigned int ticks()
{
    return SDL_GetTicks();
}
} // namespace

DISLogger::DISLogger() : socket(std::make_unique<netSocket>())
{
    if (!socket->open(false))
    {
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "error opening socket. Error " << errno);
        socket.reset();
        return;
    }
    socket->setBlocking(false);
    // The destination is normally the subnet's broadcast address, which Linux refuses without this.
    socket->setBroadcast(true);
}

DISLogger::~DISLogger()
{
    stopPlayback();
    stopRecording();
    joinFinishedThread();
    if (socket)
        socket->close();
}

void DISLogger::run()
{
    while (playerPlaying)
    {
        updatePlayback();
        OpenThreads::Thread::YieldCurrentThread();
    }
}

void DISLogger::setSubnet(const std::string& subnet, int port)
{
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "DIS Logger sending to " << subnet << ":" << port);
    if (socket)
        address.set(subnet.c_str(), port);
}

void DISLogger::startRecording(const std::string& fileName)
{
    stopPlayback();
    recordStart = ticks();
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "startRecording getting lock");
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "startRecording GOT lock");
    if (recorder)
        return;
    try
    {
        recorder = std::make_unique<KDIS::UTILS::DIS_Logger_Record>(fileName, true);
        startTime = ticks();
        recording = true;
    }
    catch (const KDIS::KException& e)
    {
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "Cannot record to " << fileName << ": " << e.what());
    }
}

void DISLogger::stopRecording()
{
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "stopRecording getting lock");
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "stopRecording GOT lock");
    if (recorder)
    {
        recordTime = 0;
        saveAndCloseRecorder();
    }
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "Stopped recording");
}

void DISLogger::saveAndCloseRecorder()
{
    try
    {
        recorder->Save();
    }
    catch (const KDIS::KException& e)
    {
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "Saving the recording failed: " << e.what());
    }
    recorder.reset();
    recording = false;
}

void DISLogger::updateRecord(const KDIS::KDataStream& pduStream, KDIS::PDU::Header* header)
{
    const unsigned int now = ticks();
    recordTime = now - recordStart;
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    if (!recorder)
        return;
    const unsigned int timeStamp = now - startTime;
    timeSinceStart = timeStamp;
    try
    {
        recorder->Record(timeStamp, pduStream);
    }
    catch (const KDIS::KException& e)
    {
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "Recording a PDU failed: " << e.what());
        return;
    }
    QUORVIS_LOG(loggerCategory, LEVEL_DEBUG,
                "Time Stamp: " << timeStamp << " seconds after application start.");
    if (header)
        QUORVIS_LOG(loggerCategory, LEVEL_DEBUG,
                    header->GetAsString() << "\n"
                                          << std::string(65, '*') << "\n");
}

void DISLogger::startPlayback(const std::string& fileName)
{
    stopPlayback();
    // A playback that ended by itself leaves a finished thread behind; it must be gone before the flag
    // that keeps a player thread looping is set again.
    joinFinishedThread();
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "startPlayback getting lock");
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "startPlayback GOT lock");
    if (player)
        return;
    if (recorder)
    {
        // Saved, not dropped: a playback must not cost the recording in progress.
        QUORVIS_LOG(loggerCategory, LEVEL_INFO, "startPlayback saving and closing recorder");
        saveAndCloseRecorder();
    }
    startTime = ticks();
    // Pause time from before this playback is none of its business: a logger left paused starts this
    // playback paused from its first tick, so that unpausing plays it from its start.
    pauseTotal = 0;
    pauseStart = paused ? startTime.load() : 0u;
    try
    {
        player = std::make_unique<KDIS::UTILS::DIS_Logger_Playback>(fileName, 0);
    }
    catch (const KDIS::KException& e)
    {
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "Cannot play back " << fileName << ": " << e.what());
        return;
    }
    playing = true;
    timeSinceStart = 0.0;
    nextTimeStamp = 0;
    pduBuffered = false;
    stream.Clear();
    playerPlaying = true;
    QUORVIS_LOG(loggerCategory, LEVEL_INFO, "Starting logger playback thread");
    threadStarted = true;
    start();
}

void DISLogger::stopPlayback()
{
    bool wasPlaying = false;
    {
        QUORVIS_LOG(loggerCategory, LEVEL_INFO, "stopPlayback getting lock");
        OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
        QUORVIS_LOG(loggerCategory, LEVEL_INFO, "stopPlayback GOT lock");
        if (playerPlaying)
        {
            QUORVIS_LOG(loggerCategory, LEVEL_INFO, "Deleting player");
            wasPlaying = true;
            closePlayer();
            QUORVIS_LOG(loggerCategory, LEVEL_INFO, "Stopped playback");
        }
    }
    if (wasPlaying)
        joinFinishedThread();
}

void DISLogger::joinFinishedThread()
{
    if (threadStarted)
    {
        join();
        threadStarted = false;
    }
}

void DISLogger::closePlayer()
{
    playerPlaying = false;
    player.reset();
    playing = false;
    clearPlaybackClock();
}

void DISLogger::clearPlaybackClock()
{
    pauseTotal = 0;
    pauseStart = 0;
    timeSinceStart = 0.0;
    lastElapsed = 0;
    nextTimeStamp = 0;
    startTime = 0;
}

void DISLogger::updatePlayback()
{
    if (paused)
    {
        OpenThreads::Thread::microSleep(1000);
        return;
    }
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    if (!player)
        return;
    // A pause counted after a step already took its time as playing time makes elapsed time go
    // backwards; that is no time passed, and the clock waits until elapsed time is past the last step.
    const unsigned int elapsed = ticks() - pauseTotal - startTime;
    const auto advance = static_cast<std::int32_t>(elapsed - lastElapsed);
    if (advance > 0)
    {
        timeSinceStart = timeSinceStart + double(advance) * double(timeFactor.load());
        lastElapsed = elapsed;
    }

    KDIS::UTILS::PDU_Factory factory;
    for (;;)
    {
        if (!pduBuffered)
        {
            if (player->EndOfLogReached())
            {
                if (!player->GetDamage().empty())
                    QUORVIS_LOG(loggerCategory, LEVEL_WARN,
                                "Playback ends at the last whole record: " << player->GetDamage());
                closePlayer();
                return;
            }
            stream.Clear();
            player->GetNextPDU(nextTimeStamp, stream);
            pduBuffered = true;
        }
        else
            QUORVIS_LOG(loggerCategory, LEVEL_DEBUG, "Using buffered PDU");

        if (double(nextTimeStamp) > timeSinceStart)
        {
            QUORVIS_LOG(loggerCategory, LEVEL_DEBUG,
                        "Got PDU at " << nextTimeStamp << " elapsed time = " << getTimeSinceStart());
            return;
        }
        pduBuffered = false;

        if (stream.GetBufferSize() > KDIS::MAX_PDU_SIZE)
        {
            QUORVIS_LOG(loggerCategory, LEVEL_WARN,
                        "Skipping a logged entry of " << stream.GetBufferSize()
                                                      << " bytes, more than a PDU holds");
            continue;
        }
        std::unique_ptr<KDIS::PDU::Header> pdu;
        // Decoding only moves the read position; what goes out is the whole entry as recorded.
        try
        {
            pdu = factory.Decode(stream);
        }
        catch (const KDIS::KException& e)
        {
            QUORVIS_LOG(loggerCategory, LEVEL_WARN, "Skipping a logged entry that is no PDU: " << e.what());
            continue;
        }
        const float factor = timeFactor;
        if (pdu->GetPDUType() == KDIS::DATA_TYPE::ENUMS::Entity_State_PDU_Type)
        {
            auto* entityState = static_cast<KDIS::PDU::Entity_State_PDU*>(pdu.get());
            if (filterRemoteOwnship && isMyEntity(entityState))
                continue;
            if (factor != 1.0f)
            {
                rescale(*entityState, factor);
                send(entityState->Encode());
                continue;
            }
        }
        send(stream);
    }
}

void DISLogger::rescale(KDIS::PDU::Entity_State_PDU& pdu, float factor) const
{
    using KDIS::DATA_TYPE::Vector;
    const Vector& v = pdu.GetEntityLinearVelocity();
    pdu.SetEntityLinearVelocity(Vector(v.GetX() * factor, v.GetY() * factor, v.GetZ() * factor));

    const auto& dr = pdu.GetDeadReckoningParameter();
    const Vector& a = dr.GetLinearAcceleration();
    const Vector& w = dr.GetAngularVelocity();
    KDIS::DATA_TYPE::DeadReckoningParameter scaled(
        dr.GetDeadReckoningAlgorithm(), Vector(a.GetX() * factor, a.GetY() * factor, a.GetZ() * factor),
        Vector(w.GetX() * factor, w.GetY() * factor, w.GetZ() * factor));
    // The other parameters are not rates; they go out as recorded.
    scaled.SetOtherParameters(dr.GetOtherParameters());
    pdu.SetDeadReckoningParameter(scaled);

    std::vector<KDIS::DATA_TYPE::ArticulationParameters> parameters = pdu.GetArticulationParameters();
    for (auto& p : parameters)
    {
        // Even type numbers of articulated parts (designator 0) are rates; an attached part's value is an
        // entity type and is left alone.
        if (p.GetParameterTypeDesignator() != 0 || p.GetTypeVariant() % 2 != 0)
            continue;
        const auto upper = static_cast<std::uint32_t>(p.GetValue() >> 32);
        float rate;
        std::memcpy(&rate, &upper, sizeof rate);
        rate *= factor;
        std::uint32_t bits;
        std::memcpy(&bits, &rate, sizeof bits);
        p.SetValue(static_cast<KDIS::KUINT64>(bits) << 32);
    }
    pdu.SetArticulationParameters(parameters);
}

void DISLogger::send(const KDIS::KDataStream& pduStream)
{
    if (!socket)
        return;
    if (pduStream.GetBufferSize() > KDIS::MAX_PDU_SIZE)
    {
        QUORVIS_LOG(loggerCategory, LEVEL_WARN,
                    "Skipping a PDU of " << pduStream.GetBufferSize()
                                         << " bytes, more than a datagram holds");
        return;
    }
    if (socket->sendto(pduStream.GetBuffer().data(), int(pduStream.GetBufferSize()), 0, &address) < 0)
    {
        const int code = errno;
        QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "Error sending DIS packet from log\n");
        if (code != 0)
        {
            errno = 0;
            QUORVIS_LOG(loggerCategory, LEVEL_ERROR, "WSAGetLastError() => " << code);
        }
    }
}

void DISLogger::pause()
{
    paused = true;
    updatePauseTime(true);
}

void DISLogger::unpause()
{
    // Unpausing a logger that is not paused has no pause to end; counting one would throw the clock off.
    if (!paused)
        return;
    // The pause is counted before the flag lets the player step again, so no step takes it as playing.
    updatePauseTime(false);
    paused = false;
}

void DISLogger::updatePauseTime(bool start)
{
    if (start)
        pauseStart = ticks();
    else
    {
        pauseTotal = pauseTotal + (ticks() - pauseStart);
        pauseStart = 0;
    }
}

void DISLogger::resetPlaybackTime()
{
    OpenThreads::ScopedLock<OpenThreads::Mutex> lock(mutex);
    clearPlaybackClock();
}

bool DISLogger::isMyEntity(const KDIS::PDU::Entity_State_PDU* pdu) const
{
    // The station's numbers go on the wire cut to 16 bits; compare those.
    const auto& id = pdu->GetEntityIdentifier();
    return id.GetApplicationID() == static_cast<KDIS::KUINT16>(applicationID.load()) &&
           id.GetSiteID() == static_cast<KDIS::KUINT16>(siteID.load());
}

} // namespace dis
} // namespace quorvis
