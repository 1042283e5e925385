// One frame of bucket digging and a one-cubic-metre pour on the default page grid, each beside a plain
// loop that reads and writes a fixed number of posts once (as many as the frame and the pour touched when
// their ratios were recorded), and each ratio against the recorded one.
#include "bench/common/RatioReporter.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/TerrainModifier.h"
#include "platform/dt/tests/BoxTool.h"
#include "platform/dt/tests/FunctionSampler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

using namespace quorvis;

// Gently rolling ground.
float rolling(double x, double y)
{
    return float(0.3 * std::sin(0.2 * x) + 0.2 * std::cos(0.15 * y));
}

// A bucket 2 m wide (x), 1 m long (y), 0.6 m high, opening along its top front edge.
dt::TerrainModifier bucket(const gmtl::Vec3d& centre)
{
    return dt::test::makeBox(centre, 1.0, 0.5, 0.3);
}

// A terrain of loose soil (so cut walls slide) on 10 x 10 pages, registered with the data model.
struct Terrain
{
    explicit Terrain(bool soilAttributes = false)
    {
        soil.setAttributesEnabled(soilAttributes);
        dt::DynamicTerrainManager::instance()->setHeightMapManager(&heights);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&soil);
        for (int x = -1; x < 11; ++x)
            for (int y = -1; y < 11; ++y)
                heights.getOrCreateHeightMap(dt::DynamicTerrainPageIndex(x, y));
        loosen();
    }
    ~Terrain()
    {
        dt::DynamicTerrainManager::instance()->setHeightMapManager(nullptr);
        dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
    }
    void loosen()
    {
        for (const auto& entry : heights.getHeightMaps())
            for (float& h : entry.second->getUndisturbedHeights().getValues())
                h -= 3.0f;
    }
    void restore()
    {
        heights.reset();
        loosen();
    }

    dt::test::FunctionSampler sampler{rolling};
    dt::SoilAttributeMapManager soil{nullptr};
    dt::HeightMapManager heights{&sampler};
};

// Reads and writes `posts` posts once, page by page through the pages' own setHeight.
void plainLoop(dt::HeightMapManager& heights, std::size_t posts)
{
    std::size_t done = 0;
    for (const auto& entry : heights.getHeightMaps())
    {
        dt::HeightMap* page = entry.second;
        for (uint32_t r = 0; r < page->getNumRows() && done < posts; ++r)
            for (uint32_t c = 0; c < page->getNumColumns() && done < posts; ++c, ++done)
                page->setHeight(c, r, page->getHeight(c, r) + 1e-3f, true, false, 0.0f);
        if (done >= posts)
            break;
    }
    heights.commit();
}

// Posts the frame and the pour touched, and their ours/baseline ratios, as recorded before soil kept its
// mass (Release tree, median of three runs on the development machine).
constexpr double RECORDED_DIG_POSTS = 45.6;
constexpr double RECORDED_POUR_POSTS = 109.0;
constexpr double RECORDED_DIG_RATIO = 19.4;
constexpr double RECORDED_POUR_RATIO = 29.9;

void digFrame(benchmark::State& state, bool soilAttributes)
{
    Terrain terrain(soilAttributes);
    const float forward[3] = {0.0f, 1.0f, 0.0f};
    float amount = 0.0f;
    double y = 2.0;
    std::size_t posts = 0;
    std::size_t frames = 0;
    for (auto _ : state)
    {
        // The bucket drags 0.3 m deep through the ground, 2.5 cm further each frame.
        const gmtl::Vec3d centre(20.0, y, 0.0);
        terrain.heights.processGranularDisplacement(0.016f, bucket(centre), forward, nullptr, &amount);
        terrain.heights.commit();
        posts += terrain.heights.getLastPostsTouched() + 45; // written, plus the 9 x 5 posts under the bucket
        ++frames;
        y += 0.025;
        if (y > 36.0)
        {
            state.PauseTiming();
            terrain.restore();
            amount = 0.0f;
            y = 2.0;
            state.ResumeTiming();
        }
    }
    state.counters["posts/s"] = benchmark::Counter(double(posts), benchmark::Counter::kIsRate);
    state.counters["posts/frame"] = double(posts) / double(frames);
}

void pourOneCubicMetre(benchmark::State& state)
{
    Terrain terrain;
    std::size_t posts = 0;
    std::size_t pours = 0;
    for (auto _ : state)
    {
        terrain.heights.pour(gmtl::Vec3d(20.0, 20.0, 0.0), 1.5, 1.0f);
        terrain.heights.commit();
        posts += terrain.heights.getLastPostsTouched();
        ++pours;
        state.PauseTiming();
        terrain.restore();
        state.ResumeTiming();
    }
    state.counters["posts/s"] = benchmark::Counter(double(posts), benchmark::Counter::kIsRate);
    state.counters["posts/pour"] = double(posts) / double(pours);
}

void plainPosts(benchmark::State& state, const double* postsPerRun)
{
    Terrain terrain;
    const auto posts = std::size_t(std::lround(*postsPerRun));
    for (auto _ : state)
        plainLoop(terrain.heights, posts);
    state.counters["posts/s"] =
        benchmark::Counter(double(posts) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(digFrame, heights, false)->Name("dig_frame_2m_bucket/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainPosts, dig, &RECORDED_DIG_POSTS)
    ->Name("dig_frame_2m_bucket/baseline")
    ->Unit(benchmark::kMicrosecond);
// The same frame with soil columns dug, carried and deposited layer by layer.
BENCHMARK_CAPTURE(digFrame, soil, true)
    ->Name("dig_frame_2m_bucket_soil_layers")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(pourOneCubicMetre)->Name("pour_1m3/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(plainPosts, pour, &RECORDED_POUR_POSTS)
    ->Name("pour_1m3/baseline")
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(
        argc, argv, {{"dig_frame_2m_bucket", RECORDED_DIG_RATIO}, {"pour_1m3", RECORDED_POUR_RATIO}});
}
