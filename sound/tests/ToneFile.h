// Files for the tests to play: sine tones as 16-bit mono PCM WAV, and anything else.
#pragma once

#include <string>

namespace quorvis
{
namespace sound
{
namespace test
{

// A path in this test program's own temporary folder (removed when the program ends), so that test
// programs of several build trees can run at once.
std::string testPath(const std::string& fileName);

// A tone file in that folder; answers its path.
std::string writeTone(const std::string& fileName, double frequencyHz, double seconds, double amplitude = 0.5,
                      int sampleRate = 44100);

// A file holding exactly `text`.
std::string writeTextFile(const std::string& fileName, const std::string& text);

} // namespace test
} // namespace sound
} // namespace quorvis
