// A stopwatch on the monotonic clock, for frame and step timing.
#pragma once

#include <cstdint>

namespace quorvis
{
namespace utility
{

// Stopped with no time and no samples after construction. `start` runs it, `pause` and `stop` stop it
// (only `stop` counts a sample), `reset` stops it and clears the time and the count. Not locked.
class Stopwatch
{
public:
    Stopwatch() = default;
    Stopwatch(const Stopwatch&) = default;
    Stopwatch& operator=(const Stopwatch&) = default;
    virtual ~Stopwatch() = default;

    // Begins an interval; an interval already running is discarded, not added.
    virtual void start();
    // When running: adds the running interval to the time and stops; no sample is counted.
    virtual void pause();
    // When running: adds the running interval to the time, records it as the last sample, counts it and
    // stops.
    virtual void stop();
    // Stops and clears the time and the sample count; the last sample keeps its value.
    virtual void reset();
    // Accumulated seconds, plus the running interval while running.
    virtual double getSeconds() const;
    // getSeconds() over the sample count; 0 without samples.
    virtual double getAvgSeconds() const;
    // Seconds of the last interval ended by stop (0 before any).
    virtual double getLastSampleTime() const;
    virtual int getSampleCount() const;

    // stop, read getSeconds, reset and start again; returns the seconds read (the time since the previous
    // start when pause was not used). Right after construction it answers 0 and leaves the watch running.
    double restart();

    // Suspends the calling thread for the given seconds, truncated to whole milliseconds.
    static void sleep(double seconds);

private:
    static std::int64_t now();

    std::int64_t startCount = 0;  // clock ticks at the last start
    std::int64_t accumulated = 0; // ticks of completed and paused intervals
    std::int64_t lastSample = 0;  // ticks of the last interval ended by stop
    bool stopped = true;
    int sampleCount = 0;
};

} // namespace utility
} // namespace quorvis
