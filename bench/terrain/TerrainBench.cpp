// Ground clamping and page sampling of the terrain manager against plain lookups of the same data.
#include "bench/common/RatioReporter.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightSampler.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"
#include "terrain/tests/Surfaces.h"

#include <osg/Geode>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include <cmath>

namespace
{

using namespace quorvis;

// A tilted plane with a wave along x. Over the loaded area it stays below about 7.1, well under
// the height of 50 at which the probes start.
double ground(double x, double y)
{
    return 2.0 + 0.1 * x - 0.05 * y + 0.3 * std::sin(0.5 * x);
}

// A loaded terrain of 64 x 64 quads over [-32, 32]^2, once per process.
terrain::TerrainManager& scene()
{
    // The static reference keeps the terrain alive for the whole run, and the surface is added
    // just once however often scene() is called.
    static osg::ref_ptr<terrain::TerrainManager> terrain = []
    {
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        osg::ref_ptr<terrain::TerrainManager> t = terrain::TerrainManager::instance();
        t->getOverlayNode()->addChild(terrain::test::makeSurface(32.0, 64, ground).get());
        return t;
    }();
    return *terrain;
}

// Page (0, 0) sampled from the scene, and its bilinear lookup.
const dt::HeightMap& page()
{
    // Calling scene() here makes sure the surface is loaded before the page is sampled from it.
    // The page belongs to the height manager, so the pointer holds only as long as the manager
    // keeps it.
    static const dt::HeightMap* p =
        scene().getHeightMapManager()->getOrCreateHeightMap(dt::DynamicTerrainPageIndex(0, 0));
    return *p;
}

// Coordinates count from the corner of page (0, 0) and must not be negative, as the casts to
// unsigned cut off the fraction. The posts at c + 1 and r + 1 must exist too, so a point on the
// last row or column is out of range.
double bilinear(const dt::HeightMap& p, double x, double y)
{
    const double gx = x / p.getSpacingX(), gy = y / p.getSpacingY();
    const auto c = uint32_t(gx), r = uint32_t(gy);
    // Position inside the cell, from 0 to 1. With a spacing of 0.25, x = 0.57 gives gx = 2.28, so
    // column 2 and fx = 0.28: post 3 weighs 0.28 and post 2 weighs 0.72.
    const double fx = gx - c, fy = gy - r;
    return (1 - fy) * ((1 - fx) * p.getHeight(c, r) + fx * p.getHeight(c + 1, r)) +
           fy * ((1 - fx) * p.getHeight(c, r + 1) + fx * p.getHeight(c + 1, r + 1));
}

// Walks through a grid of 10 x 10 points and repeats after 100. For k = 37 the point is offset +
// 2.59 in x and offset + 0.87 in y; the largest steps are 3.33 and 2.61.
gmtl::Vec3d probe(int k, double offset)
{
    return gmtl::Vec3d(offset + 0.37 * (k % 10), offset + 0.29 * ((k / 10) % 10), 50.0);
}

void groundClampPageOurs(benchmark::State& state)
{
    // Creates the page before timing, so that the clamp can answer from it.
    page();
    int k = 0;
    for (auto _ : state)
    {
        // Built anew for each call, because the clamp takes a modifiable point and must start from
        // a height of 50 each time.
        gmtl::Vec3d p = probe(k++, 0.2);
        benchmark::DoNotOptimize(scene().groundClamp(p, true));
        benchmark::DoNotOptimize(p);
    }
}

void groundClampPageBaseline(benchmark::State& state)
{
    const dt::HeightMap& p = page();
    int k = 0;
    for (auto _ : state)
    {
        const gmtl::Vec3d q = probe(k++, 0.2);
        benchmark::DoNotOptimize(bilinear(p, q[0], q[1]));
    }
}

// The probes lie between -20 and -16.67 in x, where no page exists, so the clamp has to find the
// ground in the loaded surface.
void groundClampIntersectionOurs(benchmark::State& state)
{
    int k = 0;
    for (auto _ : state)
    {
        gmtl::Vec3d p = probe(k++, -20.0); // page (-5, -5) is never created
        benchmark::DoNotOptimize(scene().groundClamp(p, true));
        benchmark::DoNotOptimize(p);
    }
}

void groundClampIntersectionBaseline(benchmark::State& state)
{
    const dt::HeightMap& p = page();
    int k = 0;
    for (auto _ : state)
    {
        // The offset stays at 0.2 because the lookup works inside page (0, 0) only; the points
        // have the same spacing as those of the intersection case.
        const gmtl::Vec3d q = probe(k++, 0.2);
        benchmark::DoNotOptimize(bilinear(p, q[0], q[1]));
    }
}

void samplePageOurs(benchmark::State& state)
{
    // Loads the surface before the loop, so that the first iteration does not pay for it.
    scene();
    // 17 posts at 0.25 m span 4 m with both edges included: from 4 to 8 on each axis.
    utility::Grid2d<float> grid(17, 17);
    for (auto _ : state)
    {
        scene().getHeightMapManager()->getHeightSampler()->sample(gmtl::Vec3d(4, 4, 0), 0.25f, 0.25f, grid);
        benchmark::DoNotOptimize(grid.getData());
    }
}

void samplePageBaseline(benchmark::State& state)
{
    // The rays go straight to the loaded node, past the height manager and its sampler.
    osgSim::OverlayNode* loaded = scene().getOverlayNode();
    utility::Grid2d<float> grid(17, 17);
    for (auto _ : state)
    {
        for (uint32_t r = 0; r < 17; ++r)
            for (uint32_t c = 0; c < 17; ++c)
            {
                // The same posts as the sampler's: column 16 gives x = 8. An iteration casts 17 x
                // 17 = 289 rays.
                const double x = 4 + 0.25 * c, y = 4 + 0.25 * r;
                // The segment runs downwards, and the first intersection is the one nearest its
                // start, so where surfaces lie above each other the highest counts.
                osg::ref_ptr<osgUtil::LineSegmentIntersector> hits =
                    new osgUtil::LineSegmentIntersector(osg::Vec3d(x, y, 10000), osg::Vec3d(x, y, -10000));
                osgUtil::IntersectionVisitor visitor(hits.get());
                loaded->accept(visitor);
                // A ray that meets nothing leaves the post at its earlier value.
                if (hits->containsIntersections())
                    grid(c, r) = float(hits->getFirstIntersection().getWorldIntersectPoint().z());
            }
        benchmark::DoNotOptimize(grid.getData());
    }
}

// The default time unit suits the lookups here, which are short beside a full database load.
BENCHMARK(groundClampPageOurs)->Name("groundClampPage/ours");
BENCHMARK(groundClampPageBaseline)->Name("groundClampPage/baseline");
BENCHMARK(groundClampIntersectionOurs)->Name("groundClampIntersection/ours");
BENCHMARK(groundClampIntersectionBaseline)->Name("groundClampIntersection/baseline");
BENCHMARK(samplePageOurs)->Name("samplePage/ours");
BENCHMARK(samplePageBaseline)->Name("samplePage/baseline");

} // namespace

int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
