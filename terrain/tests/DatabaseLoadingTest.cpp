// Loading terrain databases: placeholder grid, reader options, unloading, and the read hook's processing of
// the terrain's own files.
#include "ScratchFolder.h"
#include "TerrainFixture.h"

#include "logging/testing/LogCapture.h"
#include "terrain/HeightMapGroup.h"
#include "terrain/TerrainManager.h"

#include <osg/MatrixTransform>
#include <osg/ValueObject>
#include <osgDB/ReadFile>
#include <osgDB/Registry>
#include <osgDB/WriteFile>
#include <osgSim/GeographicLocation>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace quorvis
{
namespace terrain
{
namespace
{

using namespace logging;
using logging::testing::LogCapture;

// Writes small generated models into a scratch folder, loads them through the terrain manager and
// checks the overlay node, the osgDB registry, the geodetic origin and the log. A test usually
// goes from writeModel to database() to loadDatabase, then looks at the overlay's children: the
// height maps group comes first and the loaded scene, or the placeholder "Grid", last. The
// registry and the dynamic terrain manager are process-wide, so what one load leaves there is
// visible to the next; TearDown therefore ends each test by loading an empty database.
class DatabaseLoadingTest : public test::TerrainTest
{
protected:
    DatabaseLoadingTest() : scratch("database_loading") {}

    // A named static transform over a named flat geode, with the values the terrain relies on when asked.
    static osg::ref_ptr<osg::Group> makeModel(bool terrainValues)
    {
        osg::ref_ptr<osg::Geode> geode = test::makeFlat(50.0, 0.0);
        geode->setName("ground");
        osg::ref_ptr<osg::MatrixTransform> transform =
            new osg::MatrixTransform(osg::Matrix::translate(0, 0, 2));
        transform->setName("lift");
        // OSG's optimizer folds only transforms marked STATIC into the geometry below them.
        // Whether "lift" can still be found after a load therefore tells if the optimizer ran.
        transform->setDataVariance(osg::Object::STATIC);
        transform->addChild(geode.get());
        osg::ref_ptr<osg::Group> root = new osg::Group;
        root->setName("root");
        root->addChild(transform.get());
        if (terrainValues)
        {
            geode->setUserValue("IRTerrain", true);
            // Stored as a short because OSG finds user values by type as well as by name; the
            // merging test reads it back into a short.
            geode->setUserValue("SMC", short(7));
            osg::ref_ptr<osgSim::GeographicLocation> origin = new osgSim::GeographicLocation;
            origin->set(35.5, -117.25);
            root->setUserData(origin.get());
        }
        return root;
    }
    // The model written in the format of the extension.
    std::string writeModel(const std::string& file, bool terrainValues = false)
    {
        const std::string path = scratch.write(file, "");
        // The temporary ref_ptr from makeModel lives until the end of the full expression, so the
        // model outlasts the write although nothing else holds it.
        EXPECT_TRUE(osgDB::writeNodeFile(*makeModel(terrainValues), path));
        return path;
    }
    // The model as OpenFlight with the given origin in its header: OSG's writer leaves the origin at 0, 0,
    // so the two big-endian doubles (latitude, then longitude) at byte 220 of the header are set here.
    std::string writeOpenFlight(const std::string& file, double latitude, double longitude)
    {
        const std::string path = writeModel(file);
        std::fstream flt(path, std::ios::in | std::ios::out | std::ios::binary);
        char opcode[2] = {};
        flt.read(opcode, 2);
        EXPECT_TRUE(opcode[0] == 0 && opcode[1] == 1) << "a header record first";
        // A file stream needs a reposition between reading and writing, so this seek is required
        // after the opcode read as well as for reaching the origin.
        flt.seekp(220);
        for (double value : {latitude, longitude})
        {
            uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            // The highest byte goes out first whatever the byte order of the host. 35.25 has the
            // bits 0x4041A00000000000 and is written as 40 41 A0 followed by five zero bytes.
            for (int shift = 56; shift >= 0; shift -= 8)
                flt.put(char((bits >> shift) & 0xff));
        }
        EXPECT_TRUE(flt.good());
        return path;
    }
    TerrainDatabase database(const std::string& name, const std::vector<std::string>& files)
    {
        TerrainDatabase db;
        db.name = name;
        db.files = files;
        db.useCenter = true;
        return db;
    }
    // The pointers are not owning: they hold only while the overlay keeps its children, so fetch
    // them again after another loadDatabase.
    std::vector<osg::Node*> overlayChildren()
    {
        std::vector<osg::Node*> children;
        for (unsigned i = 0; i < terrain->getOverlayNode()->getNumChildren(); ++i)
            children.push_back(terrain->getOverlayNode()->getChild(i));
        return children;
    }
    template <typename T> static T* find(osg::Node* node, const std::string& name)
    {
        struct Finder : osg::NodeVisitor
        {
            Finder(const std::string& name) : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN), name(name) {}
            void apply(osg::Node& node) override
            {
                // The first node in depth-first order with both the name and the type wins. On a
                // matching name of another type the cast gives null and the search goes on; a null
                // result means that no such node exists.
                if (!found && node.getName() == name)
                    found = dynamic_cast<T*>(&node);
                traverse(node);
            }
            std::string name;
            T* found = nullptr;
        } finder(name);
        node->accept(finder);
        return finder.found;
    }
    void TearDown() override
    {
        // Runs before the base class tears down, while the terrain manager is still usable, so
        // that the nodes and data paths of this test's database do not reach the next test.
        terrain->loadDatabase(TerrainDatabase());
        test::TerrainTest::TearDown();
    }

    test::ScratchFolder scratch;
};

TEST_F(DatabaseLoadingTest, AnUnknownTerrainShowsTheGridAndSetsTheStart)
{
    // No database of this name has been added, so the lookup by name fails and the manager falls
    // back to the grid at origin 0, 0, 0. Physics must still be ready, hence the check of the
    // dynamics world.
    terrain->loadDatabase("nowhere");
    const std::vector<osg::Node*> children = overlayChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], static_cast<osg::Node*>(terrain->getHeightMapsGroup().get()));
    EXPECT_EQ(children[1]->getName(), "Grid");
    float fog = 0.0f;
    children[1]->getStateSet()->getUniform("fogDensity")->get(fog);
    EXPECT_FLOAT_EQ(fog, 0.01f);
    EXPECT_EQ(dt::DynamicTerrainManager::instance()->getGeodeticOrigin(), gmtl::Vec3d(0.0, 0.0, 0.0));
    EXPECT_NE(terrain->getDynamicsWorld(), nullptr);
}

TEST_F(DatabaseLoadingTest, MissingFilesAreReportedAndTheGridShown)
{
    LogCapture log({"terrain"});
    terrain->loadDatabase(database("broken", {scratch / "absent.osgt", scratch / "other.osgt"}));
    // Two files are absent but exactly one error is expected, and it names the first of them.
    // Comparing the whole list also catches a second message.
    EXPECT_EQ(log.messages("terrain", LEVEL_ERROR),
              (std::vector<std::string>{"Could not load files starting with " + (scratch / "absent.osgt")}));
    EXPECT_EQ(overlayChildren().back()->getName(), "Grid");
}

TEST_F(DatabaseLoadingTest, LoadingBAfterALeavesOnlyBAndDropsAsPaths)
{
    TerrainDatabase a = database("A", {writeModel("a.osgt")});
    a.extraPaths = {scratch / "a_textures"};
    TerrainDatabase b = database("B", {writeModel("b.osgt")});
    b.extraPaths = {scratch / "b_textures"};
    // Both must be added before either is loaded, because loadDatabase with a string looks the
    // database up by its name.
    terrain->addTerrainDatabase(a);
    terrain->addTerrainDatabase(b);
    terrain->loadDatabase("A");
    // A reference to the registry's live list, not a copy: the searches after loading B see the
    // changed paths without fetching the list again.
    const osgDB::FilePathList& paths = osgDB::Registry::instance()->getDataFilePathList();
    EXPECT_NE(std::find(paths.begin(), paths.end(), scratch / "a_textures"), paths.end());
    terrain->loadDatabase("B");
    const std::vector<osg::Node*> children = overlayChildren();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], static_cast<osg::Node*>(terrain->getHeightMapsGroup().get()));
    EXPECT_EQ(std::find(paths.begin(), paths.end(), scratch / "a_textures"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), scratch / "b_textures"), paths.end());
    EXPECT_EQ(terrain->getCurrentTerrainName(), "B");
    EXPECT_EQ(terrain->getfltFiles(), b.files);
}

TEST_F(DatabaseLoadingTest, BinaryFormatsSkipTheOptimizerTextFormatsFlatten)
{
    // The binary formats keep "lift", so they went round the optimizer; the text format loses it
    // to flattening. Moving an extension to the other group changes which scene graph the rest of
    // the program gets.
    const struct
    {
        std::string file;
        bool transformKept;
    } cases[] = {{"kept.osgb", true}, {"kept.ive", true}, {"flattened.osgt", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        TerrainDatabase db = database(c.file, {writeModel(c.file)});
        // A new capture for each case, so that the "Loaded" message of an earlier file cannot
        // satisfy the check for this one.
        LogCapture log({"terrain"});
        terrain->loadDatabase(db);
        EXPECT_TRUE(log.contains(LEVEL_INFO, "Loaded " + db.files[0]));
        osg::Node* loaded = overlayChildren().back();
        EXPECT_EQ(find<osg::MatrixTransform>(loaded, "lift") != nullptr, c.transformKept);
        // A node without a state set counts as having no program, so the check fails with its
        // message instead of dereferencing null.
        EXPECT_NE(loaded->getStateSet() ? loaded->getStateSet()->getAttribute(osg::StateAttribute::PROGRAM)
                                        : nullptr,
                  nullptr)
            << "shaders are generated for every format";
    }
}

TEST_F(DatabaseLoadingTest, OnlyLowerCaseUtmProjectsAndTheOptionsKeepFifteenDigits)
{
    const struct
    {
        std::string system;
        dt::TerrainProjection::Enum projection;
    } cases[] = {{"utm", dt::TerrainProjection::UTM},
                 {"UTM", dt::TerrainProjection::FLAT},
                 {"gdc", dt::TerrainProjection::FLAT},
                 {"", dt::TerrainProjection::FLAT}};
    // The projection is held by the process-wide dynamic terrain manager. Since "UTM" follows
    // "utm", its FLAT result also shows that a load resets the projection of the one before.
    for (const auto& c : cases)
    {
        TerrainDatabase db = database("projected", {writeModel("p.osgb")});
        db.system = c.system;
        db.originLat = 35.123456789012345;
        db.originLong = -117.5;
        terrain->loadDatabase(db);
        EXPECT_EQ(dt::DynamicTerrainManager::instance()->getProjection(), c.projection) << c.system;
        const std::string options = osgDB::Registry::instance()->getOptions()->getOptionString();
        // The latitude 35.123456789012345 is cut to fifteen significant digits, two before the
        // point and thirteen after. The semicolon in the search text pins the end of the number,
        // so a longer one would not match.
        EXPECT_NE(options.find("localOriginLat=35.1234567890123;"), std::string::npos) << options;
        EXPECT_NE(options.find("preserveFace;"), std::string::npos) << options;
    }
}

TEST_F(DatabaseLoadingTest, TheOpenFlightHeaderOriginIsUsedWhenAsked)
{
    const std::string flt = writeOpenFlight("origin.flt", 35.25, -117.75);
    // The same file is loaded with the flag on and off. The database's own 10, 20 differ from the
    // header's 35.25, -117.75, so the result shows which source was used.
    for (bool useHeader : {true, false})
    {
        SCOPED_TRACE(useHeader);
        TerrainDatabase db = database("openflight", {flt});
        db.useOpenFlightOrigin = useHeader;
        db.originLat = 10.0;
        db.originLong = 20.0;
        LogCapture log({"terrain"});
        terrain->loadDatabase(db);
        const gmtl::Vec3d origin = dt::DynamicTerrainManager::instance()->getGeodeticOrigin();
        EXPECT_EQ(log.contains(LEVEL_INFO, "Found OpenFlight Origin (lat, long): (35.25, -117.75)"),
                  useHeader);
        // This origin has latitude at index 0 and longitude at index 1, the reverse of what
        // convertTerrainLocalToGdc returns.
        EXPECT_DOUBLE_EQ(origin[0], useHeader ? 35.25 : 10.0);
        EXPECT_DOUBLE_EQ(origin[1], useHeader ? -117.75 : 20.0);
    }
}

TEST_F(DatabaseLoadingTest, OtherModelsReadLaterPassUntouched)
{
    terrain->loadDatabase(database("terrain", {writeModel("terrain/ground.osgt")}));
    // Made after the terrain has loaded, so the terrain's own "Loaded" message is not captured and
    // the last check speaks only of the van.
    LogCapture log({"terrain"});
    const std::string vehicle = writeModel("vehicles/van.osgt");
    osg::ref_ptr<osg::Node> node = osgDB::readRefNodeFile(vehicle);
    ASSERT_TRUE(node);
    // The van is a .osgt file, which would lose this transform if the read hook treated it as
    // terrain. That it survives shows the hook left the model alone.
    EXPECT_NE(find<osg::MatrixTransform>(node.get(), "lift"), nullptr);
    EXPECT_NE(find<osg::Geode>(node.get(), "ground"), nullptr);
    EXPECT_FALSE(log.contains(LEVEL_INFO, "Loaded "));
}

TEST_F(DatabaseLoadingTest, MergingKeepsTheOriginAndTheTerrainValues)
{
    TerrainDatabase db = database("merged", {writeModel("merged.osgt", true)});
    db.mergeGeometries = true;
    db.useOpenFlightOrigin = true;
    terrain->loadDatabase(db);
    // The scene formats keep no header origin; the OpenFlight reader hands it over on the node it reads.
    osg::ref_ptr<osg::Group> read = makeModel(true);
    // Calls the hook directly with a path that belongs to the loaded database, so the node goes
    // through terrain processing. The same pointer must come back, with the origin still in its
    // user data.
    EXPECT_EQ(terrain->readNodeCallback(read.get(), db.files[0], false), read.get());
    ASSERT_NE(dynamic_cast<osgSim::GeographicLocation*>(read->getUserData()), nullptr);
    EXPECT_EQ(dynamic_cast<osgSim::GeographicLocation*>(read->getUserData())->latitude(), 35.5);
    struct Values : osg::NodeVisitor
    {
        Values() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}
        void apply(osg::Node& node) override
        {
            bool marked = false;
            short code = 0;
            // getUserValue returns false and leaves the variable as it was when a node lacks the
            // value, hence the initial values above. The results are gathered over all nodes
            // because merging may change which node carries a value; one carrier is enough.
            terrain |= node.getUserValue("IRTerrain", marked) && marked;
            soil |= node.getUserValue("SMC", code) && code == 7;
            traverse(node);
        }
        bool terrain = false, soil = false;
    } values;
    // Looks at the scene that loadDatabase put under the overlay, not at the model handed to the
    // hook above.
    overlayChildren().back()->accept(values);
    EXPECT_TRUE(values.terrain);
    EXPECT_TRUE(values.soil);
}

} // namespace
} // namespace terrain
} // namespace quorvis
