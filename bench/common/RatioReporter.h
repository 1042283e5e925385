// A console reporter that, after the run, prints each "<case>/ours" time against its "<case>/baseline".
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace quorvis
{
namespace bench
{

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, time] : times)
        {
            const std::string::size_type slash = name.rfind("/ours");
            if (slash == std::string::npos)
                continue;
            const std::string baseline = name.substr(0, slash) + "/baseline" + name.substr(slash + 5);
            const auto other = times.find(baseline);
            if (other != times.end() && other->second > 0)
                std::printf("ratio %-50s ours/baseline = %.2f\n", name.substr(0, slash).c_str(),
                            time / other->second);
        }
    }

private:
    std::map<std::string, double> times;
};

// Runs the registered benchmarks and prints the ratios; use as the body of main.
inline int runWithRatios(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
} // namespace quorvis
