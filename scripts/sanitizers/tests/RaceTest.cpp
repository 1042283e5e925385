// The ThreadSanitizer tree reports a race in our own code: nothing of ours is suppressed.
#include "scripts/sanitizers/tests/ChildProgram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>

namespace
{

using quorvis::sanitizers::test::runSelf;

// Passed to a second run of this test program, where main() compares it and counts without the
// lock.
const char* const raceArgument = "--race";
const char* const lockedArgument = "--locked";

// Two threads count into one variable, with or without a lock.
int count(bool locked)
{
    int counter = 0;
    std::mutex mutex;
    // Both threads run the same lambda and capture counter and mutex by reference, so an increment
    // without the lock is a plain unsynchronised write to shared memory.
    auto work = [&]
    {
        for (int i = 0; i < 1000; ++i)
        {
            if (locked)
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++counter;
            }
            else
                ++counter;
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    // Only a count that is not positive gives 1, so the nonzero exit expected of the unlocked run
    // comes from ThreadSanitizer and not from lost increments.
    return counter > 0 ? 0 : 1;
}

TEST(RaceReports, UnlockedCounterIsReported)
{
    const auto child = runSelf(raceArgument);
    EXPECT_NE(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("RaceTest.cpp"), std::string::npos) << child.output;
}

TEST(RaceReports, LockedCounterIsClean)
{
    const auto child = runSelf(lockedArgument);
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.output.find("ThreadSanitizer"), std::string::npos) << child.output;
}

} // namespace

int main(int argc, char** argv)
{
    // Checked before GoogleTest starts: a child run only counts and returns, and so never reaches
    // the tests that start children.
    if (argc > 1 && (std::strcmp(argv[1], raceArgument) == 0 || std::strcmp(argv[1], lockedArgument) == 0))
        return count(std::strcmp(argv[1], lockedArgument) == 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
