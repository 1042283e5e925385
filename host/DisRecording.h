// Recording the DIS traffic a station receives, or playing a recording onto the network, as the host's
// command line asks, through the DIS endpoint's recorder and player.
#pragma once

#include "platform/application/FrameUpdatePlugin.h"

#include <string>

namespace quorvis
{
namespace dis
{
class DISLogger;
}

namespace host
{

/// Main thread only. Logs under "host" when a playback has reached the end of its recording.
class DisRecording : public application::plugin::FrameUpdatePlugin
{
public:
    explicit DisRecording(dis::DISLogger& logger) : logger(logger) {}
    /// Saves an open recording and stops a playback.
    ~DisRecording() override;

    /// Opens a recording into `file` (written when the recording stops).
    void startRecording(const std::string& file);
    /// Plays `file` at `factor` times its recorded pace; false, with the reason in `error`, when the file
    /// cannot be played.
    bool startPlayback(const std::string& file, float factor, std::string& error);

    void frameUpdate() override {}
    /// Notices the end of a playback.
    void postFrameUpdate() override;
    bool isPlaybackFinished() const { return playbackFinished; }

private:
    dis::DISLogger& logger;
    std::string recordingFile;
    std::string playbackFile;
    bool playbackFinished = false;
};

} // namespace host
} // namespace quorvis
