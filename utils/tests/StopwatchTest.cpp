// Stopwatch states, samples and restart, measured against real sleeps with generous bounds.
#include "utils/Stopwatch.h"

#include <gtest/gtest.h>

using quorvis::utility::Stopwatch;

namespace
{
constexpr double interval = 0.05;
// Sleeps never end early; a loaded machine may make them end much later.
constexpr double slack = 0.5;
} // namespace

TEST(Stopwatch, PauseAccumulatesAndOnlyStopCountsASample)
{
    Stopwatch watch;
    EXPECT_EQ(watch.getSeconds(), 0.0);
    EXPECT_EQ(watch.getAvgSeconds(), 0.0);

    watch.start();
    Stopwatch::sleep(interval);
    watch.pause();
    const double first = watch.getSeconds();
    EXPECT_EQ(watch.getSampleCount(), 0);
    Stopwatch::sleep(interval);
    EXPECT_EQ(watch.getSeconds(), first); // paused: no time passes

    watch.start();
    Stopwatch::sleep(2 * interval);
    watch.stop();
    EXPECT_EQ(watch.getSampleCount(), 1);
    const double second = watch.getLastSampleTime();
    EXPECT_GE(first, interval);
    EXPECT_GE(second, 2 * interval);
    EXPECT_LT(second, 2 * interval + slack);
    EXPECT_DOUBLE_EQ(watch.getSeconds(), first + second);
    EXPECT_DOUBLE_EQ(watch.getAvgSeconds(), first + second);

    watch.stop(); // already stopped: nothing changes
    EXPECT_EQ(watch.getSampleCount(), 1);

    watch.reset();
    EXPECT_EQ(watch.getSeconds(), 0.0);
    EXPECT_EQ(watch.getSampleCount(), 0);
    EXPECT_EQ(watch.getLastSampleTime(), second); // kept by reset
}

TEST(Stopwatch, StartDiscardsTheRunningIntervalAndGetSecondsIncludesIt)
{
    Stopwatch watch;
    watch.start();
    Stopwatch::sleep(interval);
    watch.start();
    EXPECT_LT(watch.getSeconds(), interval);
    Stopwatch::sleep(interval);
    EXPECT_GE(watch.getSeconds(), interval); // running interval counted while running
    watch.stop();
    EXPECT_LT(watch.getSeconds(), 2 * interval + slack - interval);
}

TEST(Stopwatch, RestartAnswersTheTimeSinceStartAndKeepsRunning)
{
    Stopwatch watch;
    EXPECT_EQ(watch.restart(), 0.0); // fresh: nothing to stop
    EXPECT_EQ(watch.getSampleCount(), 0);
    Stopwatch::sleep(interval);
    EXPECT_GE(watch.getSeconds(), interval); // running since the restart

    const double elapsed = watch.restart();
    EXPECT_GE(elapsed, interval);
    EXPECT_LT(elapsed, interval + slack);
    EXPECT_EQ(watch.getSampleCount(), 0);
    EXPECT_DOUBLE_EQ(watch.getLastSampleTime(), elapsed);
}

TEST(Stopwatch, CopiesAreIndependent)
{
    Stopwatch watch;
    watch.start();
    Stopwatch copy = watch;
    watch.reset();
    Stopwatch::sleep(interval);
    EXPECT_GE(copy.getSeconds(), interval);
    EXPECT_EQ(watch.getSeconds(), 0.0);
}
