// The simulation clock: the time and the step of the current frame.
#pragma once

#include <chrono>

namespace quorvis
{
namespace timer
{

// Main thread only. The application core ticks it once at the start of every frame; readers see the same
// step and time for the whole frame.
class Timer
{
public:
    // Created on first use, never destroyed.
    static Timer* instance();

    // Starts the next frame: the step is the fixed step when one is set, else the wall time since the
    // previous tick (0 on the first tick); the time grows by the step.
    void tick();
    // Seconds of the current frame's step.
    float getDeltaTime() const { return float(delta); }
    // Seconds of simulation since the clock started.
    float getTime() const { return float(time); }
    double getTimeInSeconds() const { return time; }

    // A step of exactly `seconds` per tick; 0 or less returns to wall time.
    void setFixedStep(double seconds);
    double getFixedStep() const { return fixedStep; }
    // Time and step back to 0; the next tick starts measuring afresh.
    void reset();

private:
    Timer() = default;

    using Clock = std::chrono::steady_clock;
    double time = 0.0;
    double delta = 0.0;
    double fixedStep = 0.0;
    Clock::time_point lastTick{};
    bool ticked = false;
};

} // namespace timer
} // namespace quorvis
