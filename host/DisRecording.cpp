/*
 * Starts and ends recording and playback on one borrowed logger, which must outlive this object
 * because the destructor still calls it. The stored file names double as state: an empty name
 * means that nothing was begun in that direction.
 */
#include "host/DisRecording.h"

#include "dis/logger/DISLogger.h"
#include "logging/Logger.h"

#include <filesystem>

namespace quorvis
{
namespace host
{

QUORVIS_LOG_CATEGORY(recordingLog, "host");

DisRecording::~DisRecording()
{
    if (!playbackFile.empty())
        logger.stopPlayback();
    // The logger is asked as well, since the recording may already have been stopped elsewhere.
    if (!recordingFile.empty() && logger.isRecording())
    {
        logger.stopRecording();
        QUORVIS_LOG(recordingLog, LEVEL_INFO, "Saved the DIS recording " << recordingFile);
    }
}

void DisRecording::startRecording(const std::string& file)
{
    recordingFile = file;
    logger.startRecording(file);
    QUORVIS_LOG(recordingLog, LEVEL_INFO, "Recording received DIS traffic into " << file);
}

bool DisRecording::startPlayback(const std::string& file, float factor, std::string& error)
{
    if (!std::filesystem::is_regular_file(file))
    {
        error = "cannot play back " + file + ": no such file";
        return false;
    }
    logger.setTimeFactor(factor);
    logger.startPlayback(file);
    if (!logger.isPlaying())
    {
        error = "cannot play back " + file + " (not a DIS recording)";
        return false;
    }
    // Set only once the logger is playing, so a failed start leaves nothing for postFrameUpdate or
    // the destructor to end.
    playbackFile = file;
    QUORVIS_LOG(recordingLog, LEVEL_INFO, "Playing back " << file << " at factor " << factor);
    return true;
}

void DisRecording::postFrameUpdate()
{
    if (playbackFile.empty() || playbackFinished || logger.isPlaying())
        return;
    // Latched so that the end is logged once and not after every later frame.
    playbackFinished = true;
    QUORVIS_LOG(recordingLog, LEVEL_INFO, "Playback of " << playbackFile << " finished");
}

} // namespace host
} // namespace quorvis
