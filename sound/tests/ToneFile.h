// Writes sine tones as 16-bit mono PCM WAV files for the tests to play.
#pragma once

#include <string>

namespace quorvis
{
namespace sound
{
namespace test
{

// A file in the test's temporary folder; answers its path.
std::string writeTone(const std::string& fileName, double frequencyHz, double seconds, double amplitude = 0.5,
                      int sampleRate = 44100);

// A file holding exactly `text`.
std::string writeTextFile(const std::string& fileName, const std::string& text);

} // namespace test
} // namespace sound
} // namespace quorvis
