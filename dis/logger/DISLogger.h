// Records received DIS traffic into a recording file and plays recordings back onto the network.
#pragma once

#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/Entity_State_PDU.h"

#include <OpenThreads/Mutex>
#include <OpenThreads/Thread>
#include <plib/netSocket.h>

#include <atomic>
#include <memory>
#include <string>

namespace quorvis
{
namespace dis
{

// Recording and playing exclude each other: starting either stops a playback, and starting a playback
// saves and closes an open recording. The player runs on this object's own thread.
class DISLogger : public OpenThreads::Thread
{
public:
    // Opens the non-blocking UDP socket that playback sends through (without it, playback sends nothing).
    DISLogger();
    ~DISLogger() override;

    // The player thread's body: playback steps until the playback stops or the log ends.
    void run() override;

    // Destination of played-back PDUs (a broadcast address is allowed).
    void setSubnet(const std::string& subnet, int port);
    void setSideID(int id) { siteID = id; }
    void setApplicationID(int id) { applicationID = id; }
    // Kept for the station's identity only: recording and playback take PDUs of every exercise.
    void setExerciseID(int id) { exerciseID = id; }
    // Playback drops the Entity State PDUs of this station's own entity when set.
    void setFilterRemoteOwnship(bool filter) { filterRemoteOwnship = filter; }
    bool isFilterRemoteOwnship() const { return filterRemoteOwnship; }
    // Playback speed (2 plays twice as fast); applies from the next playback step.
    void setTimeFactor(float factor) { timeFactor = factor; }
    float getTimeFactor() const { return timeFactor; }

    // Opens a recording unless one is open (then only the record start is renewed).
    void startRecording(const std::string& fileName);
    // Saves and closes the open recording.
    void stopRecording();
    // Records one received datagram (its bytes as received) with the ms since the recording began.
    // `header` serves only the DEBUG message. Called by the receive thread.
    void updateRecord(const KDIS::KDataStream& stream, KDIS::PDU::Header* header);

    // Plays `fileName` from its start on the player thread; a recording in progress is saved first. A
    // paused logger starts the playback paused.
    void startPlayback(const std::string& fileName);
    // Stops the playback and waits for the player thread.
    void stopPlayback();
    // One playback step: sends every entry that is due, in file order.
    void updatePlayback();

    // Holds the playback clock; a second pause restarts the held time from now.
    void pause();
    // Lets the clock run again, the paused time left out; does nothing when not paused.
    void unpause();
    void resetPlaybackTime();

    bool isPaused() const { return paused; }
    bool isPlayerPlaying() const { return playerPlaying; }
    bool isRecording() const { return recording; }
    bool isPlaying() const { return playing; }
    // Ms from the record start to the last updateRecord; 0 after stopRecording.
    unsigned int getRecordTime() const { return recordTime; }
    // While recording: the last entry's time stamp; while playing: the playback clock (whole ms).
    unsigned int getTimeSinceStart() const { return static_cast<unsigned int>(timeSinceStart.load()); }

protected:
    // With true the pause starts now; with false the time since the pause start is added to the pause
    // total. The paused flag is left alone.
    void updatePauseTime(bool start);

private:
    bool isMyEntity(const KDIS::PDU::Entity_State_PDU* pdu) const;
    // Clears the playback state; the caller holds the mutex.
    void closePlayer();
    // Zeroes the playback clock and the pause times; the caller holds the mutex.
    void clearPlaybackClock();
    // Saves the open recording (a failure is logged) and closes it; the caller holds the mutex.
    void saveAndCloseRecorder();
    void rescale(KDIS::PDU::Entity_State_PDU& pdu, float factor) const;
    void send(const KDIS::KDataStream& stream);
    void joinFinishedThread();

    std::unique_ptr<netSocket> socket;
    netAddress address;
    std::unique_ptr<KDIS::UTILS::DIS_Logger_Record> recorder;
    std::unique_ptr<KDIS::UTILS::DIS_Logger_Playback> player;
    std::atomic<unsigned int> startTime{0};
    KDIS::KUINT64 nextTimeStamp = 0;
    KDIS::KDataStream stream{KDIS::Big_Endian};
    // A double, so that factors below 1 still advance the clock in sub-millisecond steps.
    std::atomic<double> timeSinceStart{0.0};
    unsigned int lastElapsed = 0;
    std::atomic<float> timeFactor{1.0f};
    OpenThreads::Mutex mutex;
    bool pduBuffered = false;
    std::atomic<unsigned int> pauseTotal{0};
    std::atomic<unsigned int> pauseStart{0};
    std::atomic<bool> paused{false};
    std::atomic<unsigned int> recordStart{0};
    std::atomic<unsigned int> recordTime{0};
    std::atomic<bool> filterRemoteOwnship{false};
    std::atomic<int> siteID{0};
    std::atomic<int> applicationID{0};
    std::atomic<int> exerciseID{0};
    std::atomic<bool> playerPlaying{false};
    // Mirrors of "recorder exists" and "player exists" that other threads may read without the mutex.
    std::atomic<bool> recording{false};
    std::atomic<bool> playing{false};
    bool threadStarted = false;
};

} // namespace dis
} // namespace quorvis
