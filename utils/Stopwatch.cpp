/*
 * Measures elapsed time in steady-clock ticks and converts to seconds only on output. start notes
 * the current tick, pause and stop add the span since then to the total, and only stop counts it
 * as a sample.
 */
#include "utils/Stopwatch.h"

#include <chrono>
#include <thread>

namespace quorvis
{
namespace utility
{

namespace
{
using Clock = std::chrono::steady_clock;
// A clock ticking in nanoseconds has period 1/1000000000, which gives 1e9 here.
constexpr double ticksPerSecond = static_cast<double>(Clock::period::den) / Clock::period::num;

double toSeconds(std::int64_t ticks)
{
    return static_cast<double>(ticks) / ticksPerSecond;
}
} // namespace

std::int64_t Stopwatch::now()
{
    return Clock::now().time_since_epoch().count();
}

void Stopwatch::start()
{
    // Calling start while running moves the starting point, so the span since the previous start
    // is not added.
    startCount = now();
    stopped = false;
}

void Stopwatch::pause()
{
    if (stopped)
        return;
    accumulated += now() - startCount;
    stopped = true;
}

void Stopwatch::stop()
{
    if (stopped)
        return;
    lastSample = now() - startCount;
    accumulated += lastSample;
    ++sampleCount;
    stopped = true;
}

void Stopwatch::reset()
{
    // The last sample's length survives a reset.
    stopped = true;
    accumulated = 0;
    sampleCount = 0;
}

double Stopwatch::getSeconds() const
{
    std::int64_t ticks = accumulated;
    if (!stopped)
        ticks += now() - startCount;
    return toSeconds(ticks);
}

double Stopwatch::getAvgSeconds() const
{
    const int count = getSampleCount();
    return count == 0 ? 0.0 : getSeconds() / count;
}

double Stopwatch::getLastSampleTime() const
{
    return toSeconds(lastSample);
}

int Stopwatch::getSampleCount() const
{
    return sampleCount;
}

double Stopwatch::restart()
{
    stop();
    const double seconds = getSeconds();
    reset();
    start();
    return seconds;
}

void Stopwatch::sleep(double seconds)
{
    // Written as a negation so that NaN returns here too.
    if (!(seconds > 0.0))
        return;
    // The cast drops fractions of a millisecond: 0.0025 s sleeps for 2 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0)));
}

} // namespace utility
} // namespace quorvis
