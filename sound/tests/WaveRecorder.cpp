/*
 * Turns a timed scenario into a recording by giving the sound manager one life per call. The
 * scenario plays in real time, and the file is read once the manager is gone. useWaveWriter
 * prepares this through environment variables, and both functions share one output path.
 */
#include "sound/tests/WaveRecorder.h"

#include "sound/SoundManager.h"
#include "sound/tests/ToneFile.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace quorvis
{
namespace sound
{
namespace test
{

namespace
{

std::string outputPath()
{
    return testPath("played.wav");
}

} // namespace

void useWaveWriter()
{
    const std::string config = testPath("alsoft.conf");
    std::ofstream(config) << "[general]\n"
                             "channels = mono\n"
                             "sample-type = int16\n"
                             "frequency = 44100\n"
                             "dither = false\n"
                             "[wave]\n"
                             "file = "
                          << outputPath() << "\n";
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

WaveRecording record(const std::function<void(const std::function<void(double)>&)>& scenario)
{
    // A leftover file would otherwise pass for the new recording if none were written.
    std::remove(outputPath().c_str());
    SoundManager::instance();
    const auto start = std::chrono::steady_clock::now();
    scenario(
        [start](double seconds) {
            // Waiting for an absolute time keeps delays from adding up: 0.4 and then 0.9 sleeps
            // about 0.5 seconds more.
            std::this_thread::sleep_until(start +
                                          std::chrono::microseconds(static_cast<long long>(seconds * 1e6)));
        });
    SoundManager::kill();
    return WaveRecording::read(outputPath());
}

} // namespace test
} // namespace sound
} // namespace quorvis
