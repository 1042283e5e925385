// The Collada loading lock serialises threads and may be taken again by its holder.
#include "platform/dynamics_utils/ColladaMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvis::dynamics_utils
{
namespace
{

TEST(ColladaMutex, ExcludesOtherThreadsAndLetsItsHolderLockAgain)
{
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    auto work = [&]
    {
        for (int i = 0; i < 200; ++i)
        {
            ColladaMutex::lock();
            ColladaMutex::lock(); // a loader holding the lock loads a model that takes it too
            if (++inside > 1)
                ++overlaps;
            --inside;
            ColladaMutex::unlock();
            ColladaMutex::unlock();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(overlaps, 0);
}

} // namespace
} // namespace quorvis::dynamics_utils
