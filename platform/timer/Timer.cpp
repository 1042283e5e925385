/*
 * Advances one shared clock by a fixed or measured step per tick.
 */
#include "platform/timer/Timer.h"

namespace quorvis
{
namespace timer
{

Timer* Timer::instance()
{
    static Timer* const timer = new Timer;
    return timer;
}

void Timer::tick()
{
    const Clock::time_point now = Clock::now();
    if (fixedStep > 0.0)
        delta = fixedStep;
    else
        delta = ticked ? std::chrono::duration<double>(now - lastTick).count() : 0.0;
    // Recorded under a fixed step too, so a return to wall time measures from the latest tick, not
    // from before the fixed steps.
    lastTick = now;
    ticked = true;
    time += delta;
}

void Timer::setFixedStep(double seconds)
{
    fixedStep = seconds > 0.0 ? seconds : 0.0;
}

void Timer::reset()
{
    time = 0.0;
    delta = 0.0;
    ticked = false;
}

} // namespace timer
} // namespace quorvis
