// Plays a scenario on OpenAL's wave-file writer and hands back what was heard.
#pragma once

#include "sound/tests/WaveRecording.h"

#include <functional>

namespace quorvis
{
namespace sound
{
namespace test
{

// Points OpenAL at its wave-file writer (mono, 16-bit, 44.1 kHz, no dither) writing into the test's
// temporary folder. Must run before the first OpenAL call of the process.
void useWaveWriter();

// Opens the device (the recording starts), runs `scenario` with a function that sleeps until the given
// number of seconds since then, kills the manager and reads the file. The scenario must release its sounds.
WaveRecording record(const std::function<void(const std::function<void(double)>& waitUntil)>& scenario);

} // namespace test
} // namespace sound
} // namespace quorvis
