// Installed terrains: the registry file, the finder's texts, the description reader and the registry of
// databases.
#include "ScratchFolder.h"

#include "logging/testing/LogCapture.h"
#include "platform/registry/RegistryFile.h"
#include "terrain/TerrainLoader.h"
#include "terrain/TerrainManager.h"
#include "terrain/WindowsTerrainFinder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace quorvis
{
namespace terrain
{
namespace
{

using namespace logging;
using logging::testing::LogCapture;

const std::string HEADER = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvis\\ostrelle\\terrains\\v1]\n";

class InstalledTerrainsTest : public ::testing::Test
{
protected:
    InstalledTerrainsTest() : scratch("installed_terrains")
    {
        ::setenv(registry::PATH_VARIABLE, (scratch / "terrains.reg").c_str(), 1);
    }
    ~InstalledTerrainsTest() override { ::unsetenv(registry::PATH_VARIABLE); }

    std::string describe(const std::string& name, const std::string& body = "")
    {
        scratch.write(name + "/terrainConfig.xml", "<terrain name=\"" + name + "\">" + body + "</terrain>");
        return scratch / name;
    }
    std::string message(const std::function<void()> call)
    {
        try
        {
            call();
        }
        catch (const std::runtime_error& error)
        {
            return error.what();
        }
        return "(nothing thrown)";
    }

    test::ScratchFolder scratch;
    WindowsTerrainFinder finder;
    TerrainLoader loader;
};

TEST_F(InstalledTerrainsTest, FinderAnswersAsTheRegistryWould)
{
    scratch.write("terrains.reg", HEADER + "\"plain\"=\"/opt/plain\"\n\"number\"=dword:00000001\n"
                                           "\"cut\"=hex(1):2f,63,75,74,00,2f,6d,6f,72,65,00\n");
    std::vector<std::string> names;
    finder.discoverTerrains(1, names);
    EXPECT_EQ(names, (std::vector<std::string>{"plain", "number", "cut"}));
    EXPECT_EQ(finder.getTerrainLocation(1, "plain"), "/opt/plain");
    EXPECT_EQ(finder.getTerrainLocation(1, "cut"), "/cut");
    EXPECT_EQ(message([&] { finder.getTerrainLocation(1, "number"); }),
              "Incorrect registry value type for number");
    EXPECT_EQ(message([&] { finder.getTerrainLocation(1, "absent"); }),
              "Could not read registry value for absent");
    EXPECT_EQ(message([&] { finder.getTerrainLocation(2, "plain"); }),
              "Could not open terrain version registry key.");
    names.clear();
    finder.discoverTerrains(2, names);
    EXPECT_TRUE(names.empty());
}

TEST_F(InstalledTerrainsTest, NoRegistryFileMeansNoTerrainsAndNoMessage)
{
    LogCapture log({"terrain"});
    std::vector<std::string> names;
    finder.discoverTerrains(1, names);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(message([&] { finder.getTerrainLocation(1, "x"); }),
              "Could not open terrain version registry key.");
    EXPECT_TRUE(log.all().empty());
    scratch.write("terrains.reg", "not a registry\n");
    finder.discoverTerrains(1, names);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(log.contains(LEVEL_WARN, "Cannot read the terrain registry"));
}

TEST_F(InstalledTerrainsTest, LoaderReadsEveryField)
{
    const std::string folder = scratch / "full";
    scratch.write(
        "full/terrainConfig.xml",
        "<terrain name=\"full\" mergeGeometries=\"true\" unspatializeRadius=\"5\">" +
            std::string("<origin useOpenFlightOrigin=\"false\" system=\"utm\" lat=\"35.25\" "
                        "long=\"-117.5\" elev=\"700\"/><camera zFar=\"8000\"/><start center=\"true\" "
                        "startHeading=\"45.5\" lat=\"1\" long=\"2\"/><files lodScale=\"2\"><file>a.ive</file>"
                        "<other/><extraPath>textures</extraPath><file> /abs/b.osgb </file></files>"
                        "<databasePager targetMaximumNumberOfPageLOD=\"250\"/><soilProfile name=\"sand\"/>"
                        "</terrain>"));
    const TerrainDatabase db = loader.loadTerrain(folder);
    EXPECT_EQ(db.name, "full");
    EXPECT_TRUE(db.mergeGeometries);
    EXPECT_EQ(db.unspatializeRadius, 5.0);
    EXPECT_FALSE(db.useOpenFlightOrigin);
    EXPECT_EQ(db.system, "utm");
    EXPECT_EQ(db.originLat, 35.25);
    EXPECT_EQ(db.originLong, -117.5);
    EXPECT_EQ(db.originElev, 700.0);
    EXPECT_EQ(db.zFar, 8000.0f);
    EXPECT_TRUE(db.useCenter);
    EXPECT_EQ(db.startHeading, 45.5f);
    EXPECT_EQ(db.startLat, 1.0);
    EXPECT_EQ(db.lodScale, 2.0f);
    EXPECT_EQ(db.files, (std::vector<std::string>{folder + "/a.ive", "/abs/b.osgb"}));
    EXPECT_EQ(db.extraPaths, (std::deque<std::string>{folder + "/textures"}));
    EXPECT_EQ(db.targetMaximumNumberOfPageLOD, 250);
    EXPECT_EQ(db.soilProfile, "sand");
}

TEST_F(InstalledTerrainsTest, SparseDescriptionsTakeTheDefaults)
{
    const TerrainDatabase db = loader.loadTerrain(describe("sparse", "<start lat=\"north\"/>"));
    EXPECT_EQ(db.name, "sparse");
    EXPECT_TRUE(db.useOpenFlightOrigin) << "a missing origin takes the OpenFlight header's";
    EXPECT_FALSE(db.useCenter);
    EXPECT_EQ(db.startLat, 0.0);
    EXPECT_TRUE(db.files.empty());
    EXPECT_EQ(db.zFar, 0.0f);
}

TEST_F(InstalledTerrainsTest, LoaderRefusalsSayWhichFile)
{
    const std::string missing = scratch / "missing";
    EXPECT_EQ(message([&] { loader.loadTerrain(missing); }),
              "Could not open the terrain configuration file: " + missing + "/terrainConfig.xml");
    scratch.write("broken/terrainConfig.xml", "<terrain name=\"b\">");
    EXPECT_EQ(message([&] { loader.loadTerrain(scratch / "broken"); }),
              "Could not parse the terrain configuration file: " + (scratch / "broken") +
                  "/terrainConfig.xml");
}

TEST_F(InstalledTerrainsTest, OneBrokenTerrainOfThreeIsSkippedAndADuplicateIgnored)
{
    osg::ref_ptr<TerrainManager> terrain = TerrainManager::instance();
    TerrainDatabase inline_;
    inline_.name = "hills";
    inline_.soilProfile = "from the configuration";
    ASSERT_TRUE(terrain->addTerrainDatabase(inline_));
    scratch.write("terrains.reg", HEADER + "\"valley\"=\"" + describe("valley") + "\"\n\"broken\"=\"" +
                                      (scratch / "nowhere") + "\"\n\"hills\"=\"" + describe("hills") +
                                      "\"\n\"plains\"=\"" + describe("plains") + "\"\n");
    LogCapture log({"terrain"});
    terrain->loadTerrains();
    EXPECT_EQ(log.messages("terrain", LEVEL_WARN),
              (std::vector<std::string>{
                  "Problem loading terrain: Could not open the terrain configuration file: " +
                      (scratch / "nowhere") + "/terrainConfig.xml",
                  "Attempt to add known database. hills already known. Ignoring new entry."}));
    EXPECT_EQ(terrain->getTerrainNameToTerrainDatabaseMap().count("valley"), 1u);
    EXPECT_EQ(terrain->getTerrainNameToTerrainDatabaseMap().count("plains"), 1u);
    EXPECT_EQ(terrain->getTerrainNameToTerrainDatabaseMap().count("broken"), 0u);
    EXPECT_EQ(terrain->getTerrainDatabase("hills").soilProfile, "from the configuration");
    const TerrainDatabase unknown = terrain->getTerrainDatabase("nope");
    EXPECT_EQ(unknown.name, "");
    EXPECT_TRUE(unknown.files.empty());
}

} // namespace
} // namespace terrain
} // namespace quorvis
