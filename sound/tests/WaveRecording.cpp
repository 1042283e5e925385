/*
 * Parses a WAV file into averaged mono samples, then measures stretches of them. The reader walks
 * the chunks in file order, remembers the format from fmt and returns at the first data chunk, or
 * hands back an empty recording with the reason. Level and frequency turn seconds into sample
 * indexes through span, so a recording that failed to load measures as 0.
 */
#include "sound/tests/WaveRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quorvis
{
namespace sound
{
namespace test
{

namespace
{

// Starts at the highest byte and shifts: 44 AC 00 00 becomes 0xAC44, which is 44100. The caller
// must have checked that the bytes exist.
std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

WaveRecording failed(const std::string& why)
{
    WaveRecording recording;
    recording.error = why;
    return recording;
}

} // namespace

WaveRecording WaveRecording::read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failed("cannot open " + path);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return failed("not a RIFF WAVE file");

    int channels = 0, bits = 0, rate = 0;
    bool isFloat = false;
    // Each pass needs a whole 8-byte chunk header; unknown chunks are stepped over.
    for (std::size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::uint32_t size = littleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // The writer fills in the data size when it closes; take what is there if it did not.
        const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0)
        {
            if (available < 16)
                return failed("short fmt chunk");
            std::uint32_t tag = littleEndian(bytes, body, 2);
            channels = static_cast<int>(littleEndian(bytes, body + 2, 2));
            rate = static_cast<int>(littleEndian(bytes, body + 4, 4));
            bits = static_cast<int>(littleEndian(bytes, body + 14, 2));
            // Two bytes at offset 24 need at least 26 bytes of chunk.
            if (tag == 0xFFFE && available >= 26)
                tag = littleEndian(bytes, body + 24, 2); // the extensible format's sub-format
            isFloat = tag == 3;
            if (!(tag == 1 && bits == 16) && !(isFloat && bits == 32))
                return failed("unsupported sample format");
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            if (channels <= 0 || rate <= 0)
                return failed("data before fmt");
            WaveRecording recording;
            recording.sampleRate = rate;
            // Cannot be 0, which would make the loop endless: fmt let through only 16 or 32 bits,
            // and channels is positive. Stereo 16-bit gives 4.
            const std::size_t frameBytes =
                static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
            // A partial frame at the end is dropped.
            for (std::size_t frame = body; frame + frameBytes <= body + available; frame += frameBytes)
            {
                double sum = 0.0;
                for (int c = 0; c < channels; ++c)
                {
                    const std::size_t sample = frame + static_cast<std::size_t>(c * bits / 8);
                    if (isFloat)
                    {
                        const std::uint32_t raw = littleEndian(bytes, sample, 4);
                        float value;
                        // Copies the bit pattern; a cast would convert the number instead.
                        std::memcpy(&value, &raw, sizeof value);
                        sum += value;
                    }
                    else
                        sum += static_cast<std::int16_t>(littleEndian(bytes, sample, 2)) / 32768.0;
                }
                recording.samples.push_back(static_cast<float>(sum / channels));
            }
            return recording;
        }
        // Chunks are padded to an even length: a size of 5 moves on by 6 bytes.
        at = body + size + (size & 1);
    }
    return failed("no data chunk");
}

double WaveRecording::seconds() const
{
    return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
}

namespace
{

std::pair<std::size_t, std::size_t> span(const WaveRecording& recording, double from, double to)
{
    const auto index = [&](double t)
    {
        // Negative times become 0 and late ones the sample count; 0.5 seconds at 44100 Hz is index
        // 22050 unless the recording is shorter.
        return std::min(recording.samples.size(),
                        static_cast<std::size_t>(std::max(0.0, t * recording.sampleRate)));
    };
    return {index(from), index(to)};
}

} // namespace

double WaveRecording::rms(double from, double to) const
{
    const auto [begin, end] = span(*this, from, to);
    // An empty or reversed stretch counts as silence, which avoids dividing by zero.
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}

double WaveRecording::frequency(double from, double to) const
{
    const auto [begin, end] = span(*this, from, to);
    double first = -1.0, last = -1.0;
    int crossings = 0;
    // Starting at begin + 1 keeps the previous sample inside the stretch.
    for (std::size_t i = begin + 1; i < end; ++i)
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            // Linear interpolation puts the crossing between the two samples.
            const double at = static_cast<double>(i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            // Positions are never negative, so -1 marks that none was found yet.
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    if (crossings < 2)
        return 0.0;
    // n crossings enclose n - 1 cycles: 3 crossings spread over 200 samples at 44100 Hz give 2 *
    // 44100 / 200 = 441 Hz.
    return (crossings - 1) * sampleRate / (last - first);
}

} // namespace test
} // namespace sound
} // namespace quorvis
