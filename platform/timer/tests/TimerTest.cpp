// The frame clock: fixed steps add up exactly, wall steps follow real time.
#include "platform/timer/Timer.h"

#include <gtest/gtest.h>

#include <thread>

using quorvis::timer::Timer;

namespace
{

// The clock is one object for the whole process, so state would leak between tests. reset() leaves
// the fixed step alone, which is why TearDown clears it separately.
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override { timer->reset(); }
    void TearDown() override
    {
        timer->setFixedStep(0);
        timer->reset();
    }
    Timer* timer = Timer::instance();
};

TEST_F(TimerTest, FixedStepsAddUpAndHoldForTheFrame)
{
    timer->setFixedStep(0.25);
    for (int frame = 1; frame <= 8; ++frame)
    {
        timer->tick();
        EXPECT_FLOAT_EQ(timer->getDeltaTime(), 0.25f);
        // 0.25 is exact in binary, so the sum carries no rounding: 8 ticks give 2.0.
        EXPECT_DOUBLE_EQ(timer->getTimeInSeconds(), 0.25 * frame);
    }
    EXPECT_FLOAT_EQ(timer->getTime(), 2.0f) << "reading does not advance";
}

TEST_F(TimerTest, WallStepsStartAtZeroAndFollowRealTime)
{
    timer->tick();
    EXPECT_EQ(timer->getDeltaTime(), 0.0f) << "the first tick has no previous frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timer->tick();
    EXPECT_GE(timer->getDeltaTime(), 0.02f);
    // The first step was 0, so the total equals the second step alone.
    EXPECT_FLOAT_EQ(timer->getTime(), timer->getDeltaTime());

    timer->setFixedStep(-1);
    EXPECT_EQ(timer->getFixedStep(), 0.0) << "a step of 0 or less means wall time";
}

} // namespace
