// Painting soil pages into their block image and handing the block to its texture, against copying the
// same bytes with memcpy.
#include "bench/common/RatioReporter.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/SoilAttributeMapImage.h"
#include "terrain/TerrainManager.h"

#include <cstring>
#include <vector>

namespace
{

using namespace quorvis;

constexpr int TEN = 10;

// Soil attributes on and pages (0, 0) to (9, 0), all in block (0, 0), made once per process.
terrain::OsgSoilAttributeMapManager& soil()
{
    // Attributes are enabled before the pages are requested, and the pages exist before any timing
    // starts. The repaint loop can then count on pages 0 to 9 being there.
    static terrain::OsgSoilAttributeMapManager* manager = []
    {
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        terrain::OsgSoilAttributeMapManager* m =
            terrain::TerrainManager::instance()->getSoilAttributeMapManager();
        m->setAttributesEnabled(true);
        for (int x = 0; x < TEN; ++x)
            m->getOrCreateSoilAttributeMap(dt::DynamicTerrainPageIndex(x, 0));
        return m;
    }();
    return *manager;
}

// The bytes `pages` pages cover, copied row by row into an image of the block's size.
void copyPages(benchmark::State& state, int pages)
{
    terrain::OsgSoilAttributeMapManager& manager = soil();
    const std::size_t columns = manager.getNumColumns(), rows = manager.getNumRows();
    // A block is a square of pages, so its row is as wide as all the pages on one side. This is
    // the stride between image rows.
    const std::size_t width = columns * manager.getSqrtNumPagesPerImage();
    // Four bytes a texel. The fill value has no meaning, as the copy costs the same for any
    // content.
    std::vector<uint8_t> source(columns * rows * 4, 7);
    std::vector<uint8_t> image(width * rows * manager.getSqrtNumPagesPerImage() * 4);
    for (auto _ : state)
    {
        // The rows of a page are not adjacent in the block, so each needs its own copy. With pages
        // 16 texels wide in a block of 160, row 2 of page 3 starts at texel 2 x 160 + 48 = 368,
        // byte 1472. The page count must not exceed the pages on one side, or a page would run
        // over into the next image row.
        for (int p = 0; p < pages; ++p)
            for (std::size_t r = 0; r < rows; ++r)
                std::memcpy(image.data() + (r * width + p * columns) * 4, source.data() + r * columns * 4,
                            columns * 4);
        // Together these two make the compiler assume the image is read, so that it cannot drop
        // the copies or merge those of several iterations.
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}

// Repaints the pages one by one, then calls updateMaps once, so the cost of handing over the block
// is shared by all of them. The count may go up to TEN, the number of pages that soil() makes.
void repaintPages(benchmark::State& state, int pages)
{
    terrain::OsgSoilAttributeMapManager& manager = soil();
    for (auto _ : state)
    {
        for (int x = 0; x < pages; ++x)
            manager.updateAttributeImage(dt::DynamicTerrainPageIndex(x, 0));
        manager.updateMaps();
        benchmark::DoNotOptimize(
            manager.getAttributeImage(dt::DynamicTerrainPageIndex(0, 0))->getImageData());
    }
}

void repaintOnePageOurs(benchmark::State& state)
{
    repaintPages(state, 1);
}

void repaintOnePageBaseline(benchmark::State& state)
{
    copyPages(state, 1);
}

// Beside the one-page case this shows how the time grows with the pages while updateMaps still
// runs once an iteration.
void repaintTenPagesOurs(benchmark::State& state)
{
    repaintPages(state, TEN);
}

void repaintTenPagesBaseline(benchmark::State& state)
{
    copyPages(state, TEN);
}

// The copy has no upload step; it carries the same name before the slash so that it pairs with the
// repaint.
BENCHMARK(repaintOnePageOurs)->Name("repaintOnePageAndUpload/ours");
BENCHMARK(repaintOnePageBaseline)->Name("repaintOnePageAndUpload/baseline");
BENCHMARK(repaintTenPagesOurs)->Name("repaintTenPagesOneUpload/ours");
BENCHMARK(repaintTenPagesBaseline)->Name("repaintTenPagesOneUpload/baseline");

} // namespace

// The process ends with the code returned by the shared runner.
int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
