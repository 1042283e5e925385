// One frame of digging with a 2 m bucket through the drawn, physical height pages (marking, commit, the
// physics range around the bucket) beside the data model's bare dig of the same frame; and ageing 512
// clumps beside a loop that scales 512 matrices.
#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "bench/common/RatioReporter.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilAttributeSegment.h"
#include "platform/dt/tests/BoxTool.h"
#include "platform/dt/tests/FunctionSampler.h"
#include "terrain/Clump.h"
#include "terrain/ClumpPool.h"
#include "terrain/ClumpSystem.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"
#include "terrain/tests/Surfaces.h"

#include <osg/Geode>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace quorvis;

// The two waves add up to at most 0.5 m above or below zero. Both the loaded surface and the
// baseline's sampler use this function, so both dig the same ground.
float rolling(double x, double y)
{
    return float(0.3 * std::sin(0.2 * x) + 0.2 * std::cos(0.15 * y));
}

// A bucket 2 m wide (x), 1 m long (y), 0.6 m high, opening along its top front edge.
dt::TerrainModifier bucket(const gmtl::Vec3d& centre)
{
    // The last three arguments are half sizes: 1.0, 0.5 and 0.3 give the 2 x 1 x 0.6 m above.
    return dt::test::makeBox(centre, 1.0, 0.5, 0.3);
}

// The loaded terrain: rolling ground of 0.5 m quads over [-8, 56]^2.
osg::ref_ptr<osg::Geode> rollingGround()
{
    // 128 quads over a side of 64 m give the 0.5 m spacing.
    return terrain::test::makeSurface(-8.0, -8.0, 64.0, 128, rolling);
}

// Loose soil (so cut walls slide) on 12 x 12 pages.
void makePages(dt::HeightMapManager& heights)
{
    // Indices -1 to 10 on both axes make the 12 x 12 pages.
    for (int x = -1; x < 11; ++x)
        for (int y = -1; y < 11; ++y)
            heights.getOrCreateHeightMap(dt::DynamicTerrainPageIndex(x, y));
    // Lowering the undisturbed level by 3 m leaves that much loose soil beneath the surface. The
    // loop takes in every page the manager holds, so a second call on the same manager would lower
    // them by another 3 m.
    for (const auto& entry : heights.getHeightMaps())
        for (float& h : entry.second->getUndisturbedHeights().getValues())
            h -= 3.0f;
}

// The terrain manager's pages, drawn and on the physics world, once per process.
terrain::OsgHeightMapManager& drawnPages()
{
    // Runs once, because the terrain manager is a singleton and a second pass would add the ground
    // again and lower the undisturbed heights twice.
    static terrain::OsgHeightMapManager* manager = []
    {
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        osg::ref_ptr<terrain::TerrainManager> t = terrain::TerrainManager::instance();
        t->getOverlayNode()->addChild(rollingGround().get());
        t->setStartLocation(gmtl::Vec3d(0.0, 0.0, 0.0));
        agent::AgentFactory::setRootAgent(new agent::AgentNode("root"));
        terrain::OsgHeightMapManager* m = t->getHeightMapManager();
        terrain::TerrainDynamicsSettings settings;
        settings.setEnabled(true);
        // The settings go in before makePages, so dynamics are already on when the pages are
        // created.
        m->setTerrainDynamicsSettings(settings);
        // Without the physics library there is no world, and then no clumps are reserved.
        if (t->getDynamicsWorld())
            terrain::ClumpPool::instance()->reserve(t->getDynamicsWorld(), nullptr, 0.06, 0.0f, 7.0f, 1);
        makePages(*m);
        return m;
    }();
    return *manager;
}

// Drives either manager along the same path, so the two benchmarks differ in the manager and in
// the work done by the frame argument. From y = 2 to 36 at 0.025 a frame, a pass takes about 1,360
// frames.
template <typename Frame> void dig(benchmark::State& state, dt::HeightMapManager& heights, Frame frame)
{
    const float forward[3] = {0.0f, 1.0f, 0.0f};
    // Passed by address and carried from frame to frame; it returns to zero together with the
    // ground, so that every pass starts alike.
    float amount = 0.0f;
    double y = 2.0;
    for (auto _ : state)
    {
        // The bucket drags 0.3 m deep through the ground, 2.5 cm further each frame.
        const gmtl::Vec3d centre(20.0, y, 0.0);
        // The box is centred at height 0 and is 0.3 m high to either side, which puts its lower
        // face at -0.3 m.
        heights.processGranularDisplacement(0.016f, bucket(centre), forward, nullptr, &amount);
        heights.commit();
        frame(centre);
        y += 0.025;
        if (y > 36.0)
        {
            state.PauseTiming();
            heights.reset();
            amount = 0.0f;
            y = 2.0;
            state.ResumeTiming();
        }
    }
}

void digFrameOurs(benchmark::State& state)
{
    // Has to come before the world is asked for, since this call loads the terrain and turns its
    // dynamics on.
    terrain::OsgHeightMapManager& pages = drawnPages();
    if (!terrain::TerrainManager::instance()->getDynamicsWorld())
    {
        state.SkipWithError("the physics library did not load");
        return;
    }
    dig(state, pages,
        [&](const gmtl::Vec3d& centre) { pages.ensureDynamicHeightFieldsAroundLocation(centre, 10.0f); });
}

void digFrameBaseline(benchmark::State& state)
{
    // Sets the origin and the drawn managers first, so that the pointers saved below are the ones
    // to put back.
    drawnPages();
    dt::DynamicTerrainManager* model = dt::DynamicTerrainManager::instance();
    dt::HeightMapManager* drawn = model->getHeightMapManager();
    dt::SoilAttributeMapManager* drawnSoil = model->getSoilAttributeMapManager();
    // The declaration order matters: locals are destroyed in reverse, so the sampler outlives the
    // height manager that points to it.
    dt::test::FunctionSampler sampler(rolling);
    dt::SoilAttributeMapManager soil(nullptr);
    dt::HeightMapManager heights(&sampler);
    // The model is switched to the plain managers for the run, so that the dig works on them and
    // not on the drawn pages.
    model->setHeightMapManager(&heights);
    model->setSoilAttributeMapManager(&soil);
    makePages(heights);
    // The empty frame leaves only the dig and the commit, with no physics range to keep up.
    dig(state, heights, [](const gmtl::Vec3d&) {});
    // The plain managers live on this function's stack. The drawn ones must be back in the model
    // before it returns, or the model would keep dangling pointers.
    model->setHeightMapManager(drawn);
    model->setSoilAttributeMapManager(drawnSoil);
}

constexpr int CLUMPS = 512;

void ageClumpsOurs(benchmark::State& state)
{
    drawnPages();
    dynamics::DynamicsWorld* world = terrain::TerrainManager::instance()->getDynamicsWorld();
    if (!world)
    {
        state.SkipWithError("the physics library did not load");
        return;
    }
    osg::ref_ptr<terrain::ClumpSystem> system = new terrain::ClumpSystem(world);
    // A lifespan far beyond the run, so that clumps shrink but do not expire and the count stays
    // at 512.
    system->setObjectTimespan(1e9);
    osg::Timer_t now = 0;
    // The system reads its time from the local variable, so assigning to it moves the clock by
    // hand. It stays at 0 while the clumps are created, then jumps by one second in ticks:
    // 1,000,000 where a tick is a microsecond.
    system->setClock([&now] { return now; });
    terrain::TerrainDynamicsSettings settings;
    const dt::SoilAttributeSegment clay(1.0f, 0.0f, 0.0f, 0.3f, 0.5f, 0.1f);
    for (int i = 0; i < CLUMPS; ++i)
        system->create(gmtl::Vec3d(0.1 * i, 1.0, 1.0), gmtl::Vec3f(0, 0, 0), settings, clay);
    // Every clump is past its start-shrinking time: each update shrinks all of them.
    now = osg::Timer_t(1.0 / osg::Timer::instance()->getSecondsPerTick());
    int updates = 0;
    for (auto _ : state)
    {
        system->update();
        // Every 100 updates the clumps get their radius back, off the clock, since they would
        // otherwise shrink towards nothing.
        if (++updates % 100 == 0)
        {
            state.PauseTiming();
            for (const osg::ref_ptr<terrain::Clump>& clump : system->getClumps())
                clump->setRadius(0.06);
            state.ResumeTiming();
        }
    }
    // Removes the clumps from the shared world, which outlives this benchmark.
    system->flush();
}

void ageClumpsBaseline(benchmark::State& state)
{
    // A default matrix is the identity, so each starts at scale 1.
    std::vector<osg::Matrixd> matrices(CLUMPS);
    int updates = 0;
    for (auto _ : state)
    {
        // The scale accumulates in the matrix: after 100 updates it is 0.9 to the power 100, about
        // 0.000027. Left to run, it would reach subnormal numbers after some 6,700 updates, which
        // many processors handle slowly; the return to identity prevents that.
        for (osg::Matrixd& m : matrices)
            m.preMultScale(osg::Vec3d(0.9, 0.9, 0.9));
        benchmark::DoNotOptimize(matrices.data());
        if (++updates % 100 == 0)
            for (osg::Matrixd& m : matrices)
                m.makeIdentity();
    }
}

} // namespace

// Registration order is also the default running order, but each function calls drawnPages itself,
// so a filter may pick any one of them.
BENCHMARK(digFrameOurs)->Name("digFrame/ours");
BENCHMARK(digFrameBaseline)->Name("digFrame/baseline");
BENCHMARK(ageClumpsOurs)->Name("ageClumps/ours");
BENCHMARK(ageClumpsBaseline)->Name("ageClumps/baseline");

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
