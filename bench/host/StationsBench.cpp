// Station A pouring under its cursor from the first frame, for a fixed count of windowless frames: with DIS
// on, exporting its changed pages to a station B on loopback, beside the same run with DIS off. The time
// is A's time per frame (its frame loop only, start-up and shut-down left out); counters give A's frames
// per second and the page PDUs per second of A's loop that B took in.
#include "bench/common/RatioReporter.h"
#include "bench/host/Station.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using quorvis::bench::Station;

namespace
{

constexpr long frames = 1500;

std::string workFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "stations_bench.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    return pattern;
}

void digging(benchmark::State& state, bool exporting)
{
    double loopSeconds = 0.0;
    double pagesAtB = 0.0;
    for (auto _ : state)
    {
        const std::string work = workFolder();
        const int portA = quorvis::bench::freePort(SOCK_DGRAM);
        const int portB = quorvis::bench::freePort(SOCK_DGRAM);
        Station a(work + "/A", {exporting, portB, portA, 1});
        std::unique_ptr<Station> b;
        if (exporting)
        {
            b = std::make_unique<Station>(work + "/B", Station::Dis{true, portA, portB, 2});
            b->start({"--no-window"});
            if (!b->waitFor("Running in", 60))
                return state.SkipWithError("station B did not start");
        }
        a.start({"--no-window", "--frames", std::to_string(frames), "--dig-switch", "0:3"});
        const double seconds = a.wait() == 0 ? a.numberAfter(" frames in ") : -1.0;
        if (!(seconds > 0))
            return state.SkipWithError("station A did not run its frames");
        state.SetIterationTime(seconds / frames);
        loopSeconds += seconds;
        if (b)
        {
            // The last pages are on their way.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            b->stop();
            if (b->wait() != 0 || b->numberAfter("Received ") < 0)
                return state.SkipWithError("station B did not end cleanly");
            pagesAtB += b->numberAfter("Received ") + b->numberAfter(" height and ");
        }
        std::filesystem::remove_all(work);
    }
    state.counters["A_fps"] = benchmark::Counter(double(frames) * double(state.iterations()) / loopSeconds);
    if (exporting)
        state.counters["pages_to_B_per_s"] = benchmark::Counter(pagesAtB / loopSeconds);
}

} // namespace

BENCHMARK_CAPTURE(digging, ours, true)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(digging, baseline, false)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
