// Cost of a log call through the facade beside the same call made on log4cpp directly.
#include "bench/common/RatioReporter.h"
#include "logging/Logger.h"

#include <benchmark/benchmark.h>
#include <log4cpp/BasicLayout.hh>
#include <log4cpp/Category.hh>
#include <log4cpp/FileAppender.hh>

#include <cstdio>

using namespace quorvis::logging;

namespace
{

log4cpp::Category* disabledCategory()
{
    // The static makes the lookup happen once, outside the timed loops.
    static log4cpp::Category* category = Logger::instance()->getCategory("bench.disabled", false);
    return category;
}

log4cpp::Category* fileCategory()
{
    // The initialiser runs once however often the benchmark functions are called. Adding an
    // appender on each call would write every message several times and distort both file cases.
    static log4cpp::Category* category = []
    {
        log4cpp::Category* created = Logger::instance()->getCategory("bench.file", false);
        // The last argument makes the appender truncate an existing file instead of appending.
        // Passed by pointer, the appender belongs to the category from addAppender on.
        auto* appender = new log4cpp::FileAppender("BenchFile", "/tmp/quorvis-bench-logging.log", false);
        appender->setLayout(new log4cpp::BasicLayout());
        created->addAppender(appender);
        return created;
    }();
    return category;
}

void disabledOurs(benchmark::State& state)
{
    log4cpp::Category* category = disabledCategory();
    int i = 0;
    for (auto _ : state)
        QUORVIS_LOG(category, LEVEL_DEBUG, "value " << ++i);
}

void disabledBaseline(benchmark::State& state)
{
    log4cpp::Category* category = disabledCategory();
    int i = 0;
    // The level is tested before a stream is created, so for a disabled level neither the
    // formatting nor the increment of i takes place.
    for (auto _ : state)
        if (category->isDebugEnabled())
            category->debugStream() << "value " << ++i;
}

void fileOurs(benchmark::State& state)
{
    log4cpp::Category* category = fileCategory();
    int i = 0;
    for (auto _ : state)
        QUORVIS_LOG(category, LEVEL_WARN, "value " << ++i);
}

void fileBaseline(benchmark::State& state)
{
    log4cpp::Category* category = fileCategory();
    int i = 0;
    // File name and line number are streamed by hand, so formatting them counts towards the
    // baseline too.
    for (auto _ : state)
        category->warnStream() << "LoggingBench.cpp:" << __LINE__ << " - value " << ++i;
}

} // namespace

BENCHMARK(disabledOurs)->Name("disabled_log/ours");
BENCHMARK(disabledBaseline)->Name("disabled_log/baseline");
BENCHMARK(fileOurs)->Name("file_log/ours");
BENCHMARK(fileBaseline)->Name("file_log/baseline");

int main(int argc, char** argv)
{
    const int result = quorvis::bench::runWithRatios(argc, argv);
    // The path must be the one given to the appender in fileCategory. The result is kept first, so
    // the clean-up cannot change the exit status.
    std::remove("/tmp/quorvis-bench-logging.log");
    return result;
}
