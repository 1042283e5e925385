// Listeners come and go while other threads log: nothing is lost and nothing crashes.
#include "logging/Logger.h"

#include <gtest/gtest.h>
#include <log4cpp/Category.hh>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvis::logging;

namespace
{

// Counts onLog calls and ignores the arguments, so its one piece of state is the counter.
class CountingListener : public LogListener
{
public:
    void onLog(const std::string&, _Level, const std::string&, int, const std::string&) override { ++count; }
    void onReconfigure() override {}
    // Atomic because several writer threads may be inside onLog at once; with a plain int,
    // increments could be lost and the exact total checked at the end would fail.
    std::atomic<int> count{0};
};

} // namespace

TEST(LoggerConcurrency, ListenersChangeWhileThreadsLog)
{
    // No appender and no additivity: only the listeners see these messages.
    log4cpp::Category* category = Logger::instance()->getCategory("test.concurrent", false);
    CountingListener steady;
    Logger::instance()->addLogListener(&steady);

    constexpr int threads = 4;
    constexpr int messagesPerThread = 2000;
    std::atomic<bool> logging{true};
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back(
            [&]
            {
                for (int i = 0; i < messagesPerThread; ++i)
                    QUORVIS_LOG(category, LEVEL_WARN, "message " << i);
            });
    std::thread churn(
        [&]
        {
            while (logging)
            {
                // A new listener each round; it has to be removed before the round ends, because
                // the facade holds a bare pointer and the unique_ptr deletes the object there.
                auto passing = std::make_unique<CountingListener>();
                Logger::instance()->addLogListener(passing.get());
                Logger::instance()->removeLogListener(passing.get());
            }
        });
    // The writers are joined before the flag drops, so listeners keep changing for as long as
    // messages are logged.
    for (std::thread& writer : writers)
        writer.join();
    logging = false;
    churn.join();
    Logger::instance()->removeLogListener(&steady);

    // 4 * 2000 = 8000: steady was added before the first writer started and removed after the last
    // one finished.
    EXPECT_EQ(steady.count, threads * messagesPerThread);
}
