// Loading the demo terrain as the host does against reading its files alone, and saving and restoring the
// state file of 100 dug pages against coding their height-page PDUs alone.
#include "bench/common/RatioReporter.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMap.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/registry/RegistryFile.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainDatabase.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "xml_parser/XMLReader.h"

#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <cstdlib>
#include <filesystem>

namespace
{

using namespace quorvis;

// The macro must expand to a string literal, since the slash is joined to it by the compiler. The
// paths below rely on that trailing slash.
const std::string root = QUORVIS_RUN_ROOT "/";
// Names the folder under the scenario path where the state file is written and read back.
const std::string scenario = "bench_terrain_state";

// The terrain manager with the run root's configuration and installed terrains, once per process.
terrain::TerrainManager& configured()
{
    // The order counts: root path and configuration name first, then the parse that configures the
    // terrain manager, and loadTerrains last, when the configuration is known. Clearing the
    // variable keeps the caller's environment from influencing what is found.
    static osg::ref_ptr<terrain::TerrainManager> terrain = []
    {
        utility::CoreConfiguration::setRootPath(root);
        utility::CoreConfiguration::setConfigFileName(root + "config.xml");
        ::unsetenv(registry::PATH_VARIABLE);
        // Put at the front, so the run root's data is found before any other folder in the list.
        osgDB::Registry::instance()->getDataFilePathList().push_front(root + "assets/data/");
        osg::ref_ptr<terrain::TerrainManager> t = terrain::TerrainManager::instance();
        xml_parser::XMLReader reader;
        reader.registerHandler(&t->getXMLHandler());
        // Every benchmark here depends on this configuration, so the process stops at once rather
        // than timing an empty terrain.
        if (!reader.parse(root + "config.xml"))
            std::abort();
        t->loadTerrains();
        return t;
    }();
    return *terrain;
}

void loadDemoOurs(benchmark::State& state)
{
    terrain::TerrainManager& terrain = configured();
    for (auto _ : state)
    {
        // Each iteration loads the start database again into the same terrain manager.
        terrain.loadStartDatabase();
        benchmark::DoNotOptimize(terrain.getOverlayNode()->getNumChildren());
    }
}

// The same files found in the terrain's folders, read without the object cache and with nothing done to
// the nodes.
void loadDemoBaseline(benchmark::State& state)
{
    terrain::TerrainManager& terrain = configured();
    const terrain::TerrainDatabase db = terrain.getTerrainDatabase(terrain.getCurrentTerrainName());
    // A reference to the registry's own list, so the folders added here are seen by every later
    // file search until they are taken out again.
    osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    paths.insert(paths.begin(), db.extraPaths.begin(), db.extraPaths.end());
    // A new options object has object caching switched off, so every iteration reads the files
    // from disk again and does not get back the node of the one before.
    const osg::ref_ptr<osgDB::Options> options = new osgDB::Options;
    std::vector<std::string> files = db.files;
    for (auto _ : state)
    {
        osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFiles(files, options.get());
        if (!node)
        {
            // Leaves the loop with break and not return, so that the search paths are still
            // restored below.
            state.SkipWithError("the demo's files are not found");
            break;
        }
        benchmark::DoNotOptimize(node.get());
    }
    // Takes out as many entries as were inserted at the front. This is right only while nothing
    // else changes the front of the list in between.
    paths.erase(paths.begin(), paths.begin() + long(db.extraPaths.size()));
}

// 100 height pages (10 x 10 around the origin of the demo), each with a dug patch of 5 x 5 posts.
terrain::OsgHeightMapManager& dugPages()
{
    // Builds on the loaded demo, so configuration and database come first. The scenario folder is
    // made here as well, which is why both state file benchmarks call this before they serialise.
    static terrain::OsgHeightMapManager* manager = []
    {
        terrain::TerrainManager& terrain = configured();
        terrain.loadStartDatabase();
        std::filesystem::create_directories(utility::CoreConfiguration::getScenarioPath() + scenario);
        terrain::OsgHeightMapManager* m = terrain.getHeightMapManager();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
            {
                // Shifts 0 to 9 to page indices -5 to 4, around the origin.
                dt::HeightMap* page = m->getOrCreateHeightMap(dt::DynamicTerrainPageIndex(x - 5, y - 5));
                // Posts 6 to 10 in both directions are lowered by 0.5 m each: 25 posts a page,
                // 2,500 in all.
                for (uint32_t r = 6; r < 11; ++r)
                    for (uint32_t c = 6; c < 11; ++c)
                        page->setHeight(c, r, page->getHeight(c, r) - 0.5f, true, true, 0.0f);
            }
        // One commit after all the pages, before anything is saved.
        m->commit();
        return m;
    }();
    return *manager;
}

// Times a full round trip: the pages are written to the state file and then read back from it, so
// each iteration restores what it has just saved.
void stateFileOurs(benchmark::State& state)
{
    dugPages();
    terrain::TerrainManager& terrain = configured();
    for (auto _ : state)
    {
        terrain.serialize(scenario);
        terrain.deserialize(scenario);
    }
}

void stateFileBaseline(benchmark::State& state)
{
    dugPages();
    // Writes the file that the player reads below, so this benchmark does not depend on the other
    // having run.
    configured().serialize(scenario);
    std::vector<std::unique_ptr<KDIS::PDU::Header>> pdus;
    KDIS::UTILS::DIS_Logger_Playback player(
        utility::CoreConfiguration::getScenarioPath() + scenario + "/terrain.log", 0);
    // Reads and decodes the whole log before timing. The loop further down then works on PDUs in
    // memory and touches no file.
    while (!player.EndOfLogReached())
    {
        KDIS::KUINT64 time = 0;
        KDIS::KDataStream stream(KDIS::Big_Endian);
        player.GetNextPDU(time, stream);
        pdus.push_back(KDIS::UTILS::PDU_Factory().Decode(stream));
    }
    // One PDU per dug page is expected; any other count would compare unequal work. No return is
    // needed, because after an error the timing loop ends without running.
    if (pdus.size() != 100)
        state.SkipWithError("the state file does not hold 100 pages");
    const KDIS::UTILS::PDU_Factory factory;
    for (auto _ : state)
        for (const auto& pdu : pdus)
        {
            // A stream for each PDU, so that decoding starts at its first byte and finds that PDU
            // alone.
            KDIS::KDataStream stream(KDIS::Big_Endian);
            pdu->Encode(stream);
            benchmark::DoNotOptimize(factory.Decode(stream));
        }
}

// Loading and saving take long enough for milliseconds to read better than the default unit.
BENCHMARK(loadDemoOurs)->Name("loadStartDatabase/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(loadDemoBaseline)->Name("loadStartDatabase/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(stateFileOurs)->Name("stateFile100Pages/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(stateFileBaseline)->Name("stateFile100Pages/baseline")->Unit(benchmark::kMillisecond);

} // namespace

// The shared runner handles the command line and supplies the exit code.
int main(int argc, char** argv)
{
    return quorvis::bench::runWithRatios(argc, argv);
}
