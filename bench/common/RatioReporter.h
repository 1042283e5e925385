// A console reporter that, after the run, prints each "<case>/ours" time against its "<case>/baseline".
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>

namespace quorvis
{
namespace bench
{

/// Cases may also carry an earlier recorded ours/baseline ratio (`earlier`, by case name); the new ratio is
/// then printed against it as well.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::map<std::string, double> earlier = {}) : earlier(std::move(earlier)) {}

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
            if (other == times.end() || !(other->second > 0))
                continue;
            const std::string name0 = name.substr(0, slash);
            const double ratio = time / other->second;
            std::printf("ratio %-50s ours/baseline = %.2f\n", name0.c_str(), ratio);
            const auto recorded = earlier.find(name0);
            if (recorded != earlier.end())
                std::printf("ratio %-50s against the recorded %.2f = %.2f\n", name0.c_str(), recorded->second,
                            ratio / recorded->second);
        }
    }

private:
    std::map<std::string, double> earlier;
    std::map<std::string, double> times;
};

// Runs the registered benchmarks and prints the ratios; use as the body of main.
inline int runWithRatios(int argc, char** argv, std::map<std::string, double> earlier = {})
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(earlier));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
} // namespace quorvis
