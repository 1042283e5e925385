// Reads what OpenAL's wave-file writer recorded and measures level and frequency over stretches of it.
#pragma once

#include <string>
#include <vector>

namespace quorvis
{
namespace sound
{
namespace test
{

struct WaveRecording
{
    // The file's PCM (16-bit) or float (32-bit) frames, channels averaged; empty with `error` set when
    // the file cannot be read.
    static WaveRecording read(const std::string& path);

    double seconds() const;
    // Root mean square of the samples from `from` to `to` seconds (clipped to the recording).
    double rms(double from, double to) const;
    // Frequency in hertz from the rising zero crossings between `from` and `to` seconds; 0 without two.
    double frequency(double from, double to) const;

    int sampleRate = 0;
    std::vector<float> samples;
    std::string error;
};

} // namespace test
} // namespace sound
} // namespace quorvis
