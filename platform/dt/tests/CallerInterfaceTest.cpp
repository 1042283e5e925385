// The data model as the scene-graph terrain, the digging components and the user interface use it:
// subclasses override the hooks with the signatures those layers declare (the `override`s fail to
// compile when a hook drifts), and the calls are spelled as the layers spell them.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/HeightMapFactory.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapFactory.h"
#include "platform/dt/SoilAttributeMapUpdate.h"
#include "platform/dt/SoilAttributeSampler.h"
#include "platform/gmtl/VecOps.h"

#include <optional>

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

/// A drawn page: keeps a change mark per post as its textures would.
class ScenePage : public HeightMap
{
public:
    // Needs the terrain manager's soil manager to be set up first, because its state decides who
    // fills the baseline heights.
    ScenePage(const DynamicTerrainPageIndex& index, float sx, float sy, const utility::Grid2d<float>& grid)
        : HeightMap(index, sx, sy, grid), marks(grid.size(), 0.0f)
    {
        const SoilAttributeMapManager* soil = DynamicTerrainManager::instance()->getSoilAttributeMapManager();
        // Without soil attributes the sampled grid becomes the baseline here.
        // getHeightDeltaGridCoord subtracts the original heights, so they must hold the ground as
        // loaded for a delta to mean change since loading.
        if (!soil || !soil->getAttributesEnabled())
            for (uint32_t r = 0; r < rows; ++r)
                for (uint32_t c = 0; c < columns; ++c)
                    getOriginalHeights()(c, r) = getUndisturbedHeights()(c, r) = grid(c, r);
        std::fill(getPostFlags().begin(), getPostFlags().end(), 0);
    }
    bool importPduData(const HeightMapUpdate& update, const gmtl::Vec3d& origin, const gmtl::Vec3d& nw,
                       const gmtl::Vec3d& se) override
    {
        const bool imported = HeightMap::importPduData(update, origin, nw, se);
        // Set even when the import reports failure, so the creating manager goes on to call
        // onDirty for the page and the next commitGrid does not skip it.
        setDirty(true);
        return imported;
    }
    void copyFrom(const HeightMap& other, uint32_t oc, uint32_t orow, uint32_t c, uint32_t r, bool update,
                  float value) override
    {
        HeightMap::copyFrom(other, oc, orow, c, r, update, value);
    }
    void copyTo(HeightMap& other, uint32_t oc, uint32_t orow, uint32_t c, uint32_t r, bool update,
                float value) override
    {
        HeightMap::copyTo(other, oc, orow, c, r, update, value);
    }
    float getHeightDeltaGridCoord(uint32_t c, uint32_t r) const override
    {
        return getHeight(c, r) - getOriginalHeights()(c, r);
    }
    float getInterpolatedHeightDeltaGridCoord(double x, double y) const override
    {
        return HeightMap::getInterpolatedHeightDeltaGridCoord(x, y);
    }
    void commitGrid() override
    {
        // A clean page returns before the counter, so `commits` counts only commits that had
        // something to draw and a test can expect an exact number.
        if (!getDirty())
            return;
        float low = 0.0f, high = 0.0f;
        getMinMax(low, high);
        ++commits;
        // Clearing the flag last turns a repeated commit without new changes into a no-op.
        clearDirty();
    }
    // Posts are stored row by row; the widening cast keeps the product from being computed in 32
    // bits where size_t is wider.
    bool getChanged(uint32_t c, uint32_t r) const override { return marks[std::size_t(r) * columns + c] > 0; }
    float setHeight(uint32_t c, uint32_t r, float h, bool flag, bool update, float tolerance) override
    {
        // The base class decides what is really stored, so the change test and the return value
        // both use its answer, not the requested h.
        const float stored = HeightMap::setHeight(c, r, h, flag, update, tolerance);
        if (hasHeightChanged(stored, tolerance) || update)
        {
            // The result is dropped; the call checks that a page can ask for a post's loose soil
            // while its own height is being set.
            DynamicTerrainManager::instance()->getLooseSoilOffset(getIndex(), c, r);
            marks[std::size_t(r) * columns + c] = 1.0f;
        }
        return stored;
    }

    std::vector<float> marks;
    int commits = 0;
};

// Owns each page it makes and hands out raw pointers. Pages therefore outlive a manager's clear()
// and stay readable until the factory itself goes, which the record test relies on.
class SceneFactory : public HeightMapFactory
{
public:
    HeightMap* createHeightMap(const DynamicTerrainPageIndex& index, float sx, float sy,
                               const utility::Grid2d<float>& grid) override
    {
        pages.push_back(std::make_unique<ScenePage>(index, sx, sy, grid));
        return pages.back().get();
    }
    std::vector<std::unique_ptr<ScenePage>> pages;
};

/// The scene-graph height manager: builds a page from a record waiting for it, as received pages do.
class SceneHeightManager : public HeightMapManager
{
public:
    // The factory is handed over in the body because pageFactory is a member and does not exist
    // yet while the base constructor runs.
    explicit SceneHeightManager(HeightSampler* s) : HeightMapManager(s) { setHeightMapFactory(&pageFactory); }

    // With a matching record the page is built from sampled ground plus the received heights;
    // otherwise the base class creates it. The record path has to do the registering itself: set
    // the origin, import, report dirty, stitch and add.
    HeightMap* createHeightMap(const DynamicTerrainPageIndex& index) override
    {
        if (waiting && waitingIndex == index)
        {
            HeightMapUpdate update(gridDimensions[0], gridDimensions[1], waiting->southWestCorner,
                                   waiting->northWestVector, waiting->southEastVector, waiting->scale,
                                   waiting->heights);
            // The record arrives in geocentric coordinates. Corner 0 is the south-west one, 1 the
            // north-west and 3 the south-east, as the vectors below show.
            const std::array<gmtl::Vec3d, 4> corners = getLocalCorners(update);
            getIndices(corners);
            // The update is rewritten in terrain-local coordinates before the import, which reads
            // its origin and vectors back from it.
            update.setOrigin(corners[0]);
            update.setNorthWestVector(corners[1] - corners[0]);
            update.setSouthEastVector(corners[3] - corners[0]);
            utility::Grid2d<float> grid(gridDimensions[0], gridDimensions[1]);
            // The loaded ground is sampled first so that the page starts from it; the received
            // heights are laid over it afterwards by importPduData.
            sampler->sampleHeights(index, grid);
            HeightMap* page = factory->createHeightMap(index, postSpacing[0], postSpacing[1], grid);
            page->setOrigin(corners[0]);
            page->importPduData(update, update.getOrigin(), update.getNorthWestVector(),
                                update.getSouthEastVector());
            // The import marked only the page itself; this passes it to the manager as well, so
            // that the following commit can reach it.
            if (page->getDirty())
                onDirty(page);
            stitchToNeighbors(page, false, stitchTolerance);
            addHeightMap(index, page);
            // A record is used once. If the same page is created again later, it takes the
            // ordinary path below.
            waiting.reset();
            return page;
        }
        // Raised only around the base class's creation; the record path above leaves it alone.
        creatingPage = 1;
        HeightMap* page = HeightMapManager::createHeightMap(index);
        creatingPage = 0;
        return page;
    }
    void commit() override { HeightMapManager::commit(); }
    void updateHeights(const HeightMapUpdate& update) override { HeightMapManager::updateHeights(update); }
    void erodeToPostCallback(bool slid, bool intoTool, float delta, const SoilAttributeSegment&,
                             const DynamicTerrainPagePost& post, float z) override
    {
        // Keeps only soil that slid, stayed outside the tool and raised the post, and notes the
        // spot z above the post's terrain-local position.
        if (slid && !intoTool && delta > 0.0f)
            clumps.push_back(toTerrainLocal(post) + gmtl::Vec3d(0, 0, z));
    }
    void applyHeightDisplacementCallback(float d, float, HeightMap* page) override
    {
        // Only a displacement above 1.5 leaves dust, placed at the middle of the page's grid;
        // exactly 1.5 leaves none.
        if (d > 1.5f)
            dust.push_back(
                page->gridCoordToTerrainLocal(gridDimensions[0] * 0.5, gridDimensions[1] * 0.5, 0.0));
    }
    float processGranularDisplacement(float dt, const TerrainModifier& modifier, const float direction[3],
                                      std::vector<utility::Triangle>* triangles, float* amount) override
    {
        return HeightMapManager::processGranularDisplacement(dt, modifier, direction, triangles, amount);
    }
    void clear() override { HeightMapManager::clear(); }
    HeightMap* removePage(const DynamicTerrainPageIndex& index) override
    {
        HeightMapManager::removePage(index);
        // Answers null whatever the base class returns, since the page stays owned by pageFactory
        // and the caller has nothing to delete.
        return nullptr;
    }
    void addHeightMap(const DynamicTerrainPageIndex& index, HeightMap* page) override
    {
        HeightMapManager::addHeightMap(index, page);
    }
    void onDirty(HeightMap* page) override { HeightMapManager::onDirty(page); }
    void postProcessGranularDisplacement() override { HeightMapManager::postProcessGranularDisplacement(); }
    void pour(const gmtl::Vec3d& position, double radius, float amount) override
    {
        HeightMapManager::pour(position, radius, amount);
    }

    /// A low-resolution physics field: 4 x 4 samples of a page that is not loaded.
    utility::Grid2d<float> lowResolutionField(const DynamicTerrainPageIndex& index)
    {
        utility::Grid2d<float> grid(4, 4);
        // Asks the sampler directly, so no page is created and heights dug into loaded pages do
        // not show in the field.
        getHeightSampler()->sampleHeights(index, grid);
        return grid;
    }

    SceneFactory pageFactory;
    // Filled by a test together with waitingIndex; createHeightMap empties it when that page is
    // built.
    std::optional<HeightMapPduData> waiting;
    DynamicTerrainPageIndex waitingIndex;
    std::vector<gmtl::Vec3d> clumps;
    std::vector<gmtl::Vec3d> dust;
};

// Consumes the change flags on update as a drawn soil page would, and records what it saw so that
// tests can check the hook was reached.
class SceneSoilPage : public SoilAttributeMap
{
public:
    using SoilAttributeMap::SoilAttributeMap;
    void update() override
    {
        ++updates;
        if (getAttributesChanged())
            setAttributesChanged(false);
        if (getWaterChanged())
            setWaterChanged(false);
        float z0 = 0.0f, z1 = 0.0f;
        // Both heights must be available before they are compared; if either query fails,
        // layerDrawn keeps its earlier value.
        if (getSegmentStartHeight(0, 0, 0, z0) && getSegmentEndHeight(0, 0, 0, z1))
            layerDrawn = z1 > z0;
        getWaterHeightDelta(0, 0);
        // The base update runs last, when both change flags have already been lowered.
        SoilAttributeMap::update();
    }
    int updates = 0;
    bool layerDrawn = false;
};

// Owns its pages like the height page factory, so the first page made is still readable after the
// managers are cleared.
class SceneSoilFactory : public SoilAttributeMapFactory
{
public:
    SoilAttributeMap* createSoilAttributeMap(const DynamicTerrainPageIndex& index, float sx, float sy,
                                             const utility::Grid2d<SoilAttributePost>& posts) override
    {
        // The attribute count, types and segment limit come from the factory's own settings, so
        // each page agrees with them; only position, spacing and posts come from the caller.
        pages.push_back(std::make_unique<SceneSoilPage>(
            index, sx, sy, getNumAttributes(), createAttributeTypeEnums(), float(getMaxSegments()), posts));
        return pages.back().get();
    }
    std::vector<std::unique_ptr<SceneSoilPage>> pages;
};

/// Answers the soil code the loaded terrain carries: "sand" everywhere.
class SceneSoilSampler : public SoilAttributeSampler
{
public:
    // The position is ignored, so an untouched column has the same profile on each page, and a
    // test can compare it with the profile found by name.
    unsigned getSoilCode(const gmtl::Vec3d&) override { return 3; }
};

class SceneSoilManager : public SoilAttributeMapManager
{
public:
    explicit SceneSoilManager(SoilAttributeSampler* s) : SoilAttributeMapManager(s)
    {
        setSoilAttributeMapFactory(&pageFactory);
    }
    using SoilAttributeMapManager::createSoilAttributeMap;
    // Mirrors the height manager's record path: convert the corners, build an empty page, import,
    // stitch, add, then drop the record. Without a matching record the base class creates the
    // page.
    SoilAttributeMap* createSoilAttributeMap(const DynamicTerrainPageIndex& index) override
    {
        if (waiting && waitingIndex == index)
        {
            const SoilAttributeMapPduData& d = *waiting;
            SoilAttributeMapUpdate update(gridDimensions[0], gridDimensions[1], d.southWestCorner,
                                          d.northWestVector, d.southEastVector, d.numAttributes,
                                          d.maxSegmentMass, d.maxSegmentLength, d.numSegments,
                                          d.segmentLengths, d.attributeValues, d.attributeTypes);
            // The corner conversion is borrowed from the height manager, so that one must be
            // registered with the terrain manager before a soil record can be unpacked.
            HeightMapManager* heightManager = DynamicTerrainManager::instance()->getHeightMapManager();
            const std::array<gmtl::Vec3d, 4> corners = heightManager->getLocalCorners(update);
            heightManager->getIndices(corners);
            update.setOrigin(corners[0]);
            update.setNorthWestVector(corners[1] - corners[0]);
            update.setSouthEastVector(corners[3] - corners[0]);
            // The posts start out default-constructed instead of sampled; the import below
            // supplies the columns from the record.
            utility::Grid2d<SoilAttributePost> posts(getNumColumns(), getNumRows());
            SoilAttributeMap* page =
                factory->createSoilAttributeMap(index, postSpacing[0], postSpacing[1], posts);
            page->setOrigin(corners[0]);
            page->importPduData(update, update.getOrigin(), update.getNorthWestVector(),
                                update.getSouthEastVector());
            stitchToNeighbors(page, false, false);
            addSoilAttributeMap(page);
            // Emptied after the page is added, so that a later creation of this index does not
            // replay old soil. `d` refers into the record and must not be used after this.
            waiting.reset();
            return page;
        }
        return SoilAttributeMapManager::createSoilAttributeMap(index);
    }
    void updateMaps() override { SoilAttributeMapManager::updateMaps(); }
    void clear() override { SoilAttributeMapManager::clear(); }
    SoilAttributeMap* removePage(const DynamicTerrainPageIndex& index) override
    {
        return SoilAttributeMapManager::removePage(index);
    }
    void addSoilAttributeMap(SoilAttributeMap* page) override
    {
        SoilAttributeMapManager::addSoilAttributeMap(page);
    }

    SceneSoilFactory pageFactory;
    std::optional<SoilAttributeMapPduData> waiting;
    DynamicTerrainPageIndex waitingIndex;
};

// Puts the scene-style managers in place of the plain ones, on sloping ground whose height at any
// point can be worked out by hand.
class CallerInterfaceTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
        terrain->setGeodeticOrigin(59.33, 18.07, 25.0, TerrainProjection::FLAT);
        // A tilted plane instead of flat ground: at (5, 5) it gives 0.5 - 0.25 = 0.25, so swapped
        // x and y change the result wherever the two differ.
        sampler =
            std::make_unique<FunctionSampler>([](double x, double y) { return float(0.1 * x - 0.05 * y); });
        sceneHeights = std::make_unique<SceneHeightManager>(sampler.get());
        sceneSoil = std::make_unique<SceneSoilManager>(&soilSampler);
        // Both managers are registered, since pages and record imports look each other's manager
        // up through the terrain manager.
        terrain->setHeightMapManager(sceneHeights.get());
        terrain->setSoilAttributeMapManager(sceneSoil.get());
    }
    void TearDown() override
    {
        // Clears while the scene managers and their factories still exist; they are members and
        // are destroyed only after TearDown.
        DynamicTerrainManager::instance()->clear();
        TerrainTest::TearDown();
    }

    /// The record a station sends: corner and vectors geocentric, as the export does.
    template <typename Record> void toGeocentric(Record& data)
    {
        DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
        gmtl::Vec3d corner, northWest, southEast;
        // Three points are converted instead of one point and two vectors, because the conversion
        // includes a shift that must not be applied to a bare vector. Subtracting the corner
        // afterwards removes it again.
        terrain->convertTerrainLocalToGcc(data.southWestCorner, corner);
        terrain->convertTerrainLocalToGcc(data.southWestCorner + data.northWestVector, northWest);
        terrain->convertTerrainLocalToGcc(data.southWestCorner + data.southEastVector, southEast);
        // Overwritten only now, because the two conversions above still needed the terrain-local
        // corner.
        data.southWestCorner = corner;
        data.northWestVector = northWest - corner;
        data.southEastVector = southEast - corner;
    }

    // The square reaches well past the digs at (6, 6) and (12, 12), so soil pushed aside is still
    // counted.
    double sceneVolume() { return sceneHeights->getVolume(-8, -8, 72, 72); }

    SceneSoilSampler soilSampler;
    std::unique_ptr<SceneHeightManager> sceneHeights;
    std::unique_ptr<SceneSoilManager> sceneSoil;
};

TEST_F(CallerInterfaceTest, ConversionsAnswerInTheFormTheTerrainManagerForwards)
{
    const DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
    const gmtl::Vec3d local(120.0, -35.0, 4.0);
    gmtl::Vec3d gcc, back, gdc, again;
    double convergence = 0.0, scale = 0.0, convergenceBack = 0.0, scaleBack = 0.0;
    terrain->convertTerrainLocalToGcc(local, gcc, convergence, scale);
    terrain->convertGccToTerrainLocal(gcc, back, convergenceBack, scaleBack);
    // Exact equality is wanted here: the short form has to give the same numbers as the one that
    // also reports convergence and scale.
    EXPECT_EQ(gcc, terrain->convertTerrainLocalToGcc(local));
    EXPECT_NEAR(gmtl::length(back - local), 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(convergence, convergenceBack);
    EXPECT_DOUBLE_EQ(scale, scaleBack);
    terrain->convertGccToTerrainLocal(gcc, again);
    EXPECT_EQ(again, back);
    terrain->convertTerrainLocalToGdc(local, gdc); // (longitude, latitude, height)
    // The point lies 120 m east of the origin, about 0.002 degrees at this latitude, so 0.01 is
    // wide enough for the offset but would catch swapped coordinates.
    EXPECT_NEAR(gdc[0], 18.07, 0.01);
    EXPECT_NEAR(gdc[1], 59.33, 0.01);
    // The inverse takes latitude first while the forward call gave longitude first, so the first
    // two components are swapped here.
    terrain->convertGdcToTerrainLocal(gmtl::Vec3d(gdc[1], gdc[0], gdc[2]), again);
    EXPECT_NEAR(gmtl::length(again - local), 0.0, 1e-4);
}

TEST_F(CallerInterfaceTest, WaitingRecordsBecomePagesThroughTheSubclassesPath)
{
    // A sending station's dug height and soil pages, as they travel.
    const DynamicTerrainPageIndex index(2, -1);
    sceneSoil->setAttributesEnabled(true);
    // The page spans 8 to 12 m east and -4 to 0 m north. The box covers 9 to 11 and -3 to -1, so
    // the dig stays 1 m clear of the page's edges.
    sceneHeights->pushDownTerrain(
        makeBox(sceneHeights->toTerrainLocal(index) + gmtl::Vec3d(2, 2, 0.4), 1.0, 1.0, 0.5));
    sceneHeights->commit();
    HeightMap* sent = sceneHeights->getHeightMap(index);
    ASSERT_NE(sent, nullptr);
    const std::array<uint32_t, 2> grid = DynamicTerrainManager::instance()->getMaxGridDim();
    HeightMapPduData heightRecord;
    ASSERT_TRUE(sent->createPduData(grid[0], grid[1], heightRecord, false));
    SoilAttributeMapPduData soilRecord;
    ASSERT_TRUE(
        sceneSoil->getOrCreateSoilAttributeMap(index)->createPduData(grid[0], grid[1], soilRecord, true));
    // A copy, taken before clear(), to compare with the rebuilt page.
    const std::vector<float> sentHeights = sent->getHeights().getValues();
    toGeocentric(heightRecord);
    toGeocentric(soilRecord);

    // Empties both managers, so the pages requested below must be created anew and take the record
    // path. The old page objects survive in the factories.
    DynamicTerrainManager::instance()->clear();
    EXPECT_TRUE(sceneHeights->getHeightMaps().empty());
    EXPECT_TRUE(sceneSoil->getSoilAttributeMaps().empty());
    sceneHeights->waiting = heightRecord;
    sceneHeights->waitingIndex = index;
    sceneSoil->waiting = soilRecord;
    sceneSoil->waitingIndex = index;

    HeightMap* page = sceneHeights->getOrCreateHeightMap(index);
    ASSERT_NE(page, nullptr);
    for (std::size_t k = 0; k < sentHeights.size(); ++k)
        ASSERT_NEAR(page->getHeights().getValues()[k], sentHeights[k], 0.5 * heightRecord.scale + 1e-6) << k;
    // Index (2, -1) times 4 m pages gives (8, -4). The tolerance is there because the corner went
    // to geocentric coordinates and back.
    EXPECT_NEAR(page->getOrigin()[0], 8.0, 1e-6);
    EXPECT_NEAR(page->getOrigin()[1], -4.0, 1e-6);
    SoilAttributeMap* soilPage = sceneSoil->getOrCreateSoilAttributeMap(index);
    ASSERT_NE(soilPage, nullptr);
    EXPECT_EQ(soilPage->getPost(8, 8).getNumSegments(),
              sceneSoil->pageFactory.pages.front()->getPost(8, 8).getNumSegments());

    // The next commit reaches both subclasses' hooks.
    sceneHeights->commit();
    // The cast holds because this manager's pages all come from SceneFactory, which makes nothing
    // but ScenePage objects.
    auto* scenePage = static_cast<ScenePage*>(page);
    // The rebuilt page started at zero, so one commit proves both that it was reported dirty and
    // that it was drawn just once.
    EXPECT_EQ(scenePage->commits, 1);
    EXPECT_FALSE(page->getDirty());
    EXPECT_GT(sceneSoil->pageFactory.pages.back()->updates, 0);
    EXPECT_TRUE(sceneSoil->pageFactory.pages.back()->layerDrawn);

    // A far page's physics field samples the loaded terrain at 4 x 4 posts over the page.
    const utility::Grid2d<float> field = sceneHeights->lowResolutionField(DynamicTerrainPageIndex(10, 0));
    // Page 10 starts at 40 m and is 4 m wide. Four samples span it edge to edge, so column 3 lies
    // at 44 m and row 0 at y = 0, giving 4.4.
    EXPECT_FLOAT_EQ(field(3, 0), float(0.1 * 44.0));
}

TEST_F(CallerInterfaceTest, DiggingComponentsCallsKeepVolumeAndTheirFlagsMeaning)
{
    // The plane is 0.6 - 0.3 = 0.3 high at (6, 6). The box reaches from 0 to 0.6 there, so about
    // 0.3 m of ground stands inside it.
    const gmtl::Vec3d centre(6.0, 6.0, 0.3);
    TerrainModifier tool = makeBox(gmtl::Vec3d(0, 0, 0), 0.5, 0.5, 0.3);
    for (int k = 1; k <= 4; ++k)
        tool.addRayCastPoint(tool.getGranularEntrance(0).first + gmtl::Vec3d(0.25 * k, 0, 0));
    const TerrainModifier placed = tool.transformBy(translation(centre[0], centre[1], centre[2]));
    const double before = sceneVolume();

    // The soil-move ratio's test push reads one height change and changes nothing.
    const float h = sceneHeights->pushDownTerrain(placed, true).heightChange;
    EXPECT_LT(h, 0.0f);
    TerrainModifiedResult contacts(2);
    sceneHeights->pushDownTerrain(placed, contacts, true);
    // More posts than two lie under the tool, so the size also shows that the capacity limits the
    // list.
    EXPECT_EQ(contacts.contactPoints.size(), 2u);
    // Neither test push may leave a trace; the tight tolerance would show even a tiny change of
    // ground.
    EXPECT_NEAR(sceneVolume(), before, 1e-9);

    // The modification after each physics update: gravity as the direction, amount in post heights of
    // dug soil, which swells by the terrain profile's swell.
    float amount = 0.0f;
    const float gravity[3] = {0.0f, 0.0f, -1.0f};
    sceneHeights->processGranularDisplacement(0.016f, placed, gravity, nullptr, &amount);
    sceneHeights->commit();
    const double swell = 1.0 + sceneSoil->getCurrentSoilProfile()->getParameters().swell;
    // The height change is negative and amount is positive and swollen. With a swell of 0.25, for
    // example, a change of -4 would give an amount of 5.
    EXPECT_NEAR(amount, -h * swell, 1e-4);
    // Dividing by the swell turns the tool's load back into undisturbed soil, and the post area
    // turns summed heights into volume; ground plus load must then match the start.
    EXPECT_NEAR(sceneVolume() + amount * sceneHeights->getPostArea() / swell, before, 2e-4);

    // A closed entrance at 1e5, moved with the tool, and the entrance travel as the direction: the soil is
    // pushed, not taken, however far the closed point lies.
    TerrainModifier closed = tool;
    const gmtl::Vec3d far(100000.0, 100000.0, 100000.0);
    closed.setGranularEntrance({far, far});
    const TerrainModifier blade =
        closed.transformBy(translation(centre[0] + 0.5, centre[1], centre[2] - 0.2));
    // transformBy leaves a closed entrance in place, so its second point is still at 1e5, while
    // the placed tool's is (6.5, 5.5, 0.6). The travel is therefore about (99993.5, 99994.5,
    // 99999.4), a deliberately extreme direction.
    const gmtl::Vec3d travel = blade.getGranularEntrance(0).second - placed.getGranularEntrance(0).second;
    const float direction[3] = {float(travel[0]), float(travel[1]), float(travel[2])};
    const float held = amount;
    sceneHeights->processGranularDisplacement(0.016f, blade, direction, nullptr, &amount);
    // The load from the first dig stays exactly as it was, since a closed entrance lets nothing
    // in.
    EXPECT_FLOAT_EQ(amount, held);
    // The load still counts at its undisturbed volume, so any excess over the start comes from
    // soil that swelled as the blade pushed it.
    EXPECT_GT(sceneVolume() + amount * sceneHeights->getPostArea() / swell, before)
        << "the pushed soil swells";

    // The tracked vehicle presses without the flag: the ground changes.
    TerrainModifier track = makeBox(gmtl::Vec3d(12.0, 12.0, 0.2), 1.0, 0.3, 0.3);
    track.setCompactionPercentage(1.0f);
    sceneHeights->pushDownTerrain(track);
    // 12 m at 0.25 m per post is global post 48 in both directions, right under the tool's centre,
    // so it ends at the height of the underside.
    EXPECT_NEAR(sceneHeights->getPostHeight(48, 48), -0.1, 1e-5);

    // An emptied tool forgets the soil it dug.
    sceneSoil->resetGranularAttributeSegment();
    EXPECT_FALSE(DynamicTerrainManager::instance()
                     ->getSoilAttributeMapManager()
                     ->getGranularAttributeSegment()
                     .valid());
    EXPECT_FLOAT_EQ(sceneHeights->getPostSpacing()[0], 0.25f);
}

TEST_F(CallerInterfaceTest, GroundAndSoilQueriesLandOnTheSamePostInEveryCoordinateForm)
{
    sceneSoil->setAttributesEnabled(true);
    // The three shares add up to 1, and the clay share is what identifies the poured layer further
    // down.
    sceneSoil->setPourClayPercentage(0.6f);
    sceneSoil->setPourSiltPercentage(0.3f);
    sceneSoil->setPourSandPercentage(0.1f);
    sceneHeights->pour(gmtl::Vec3d(5.0, 5.0, 0.0), 1.0, 0.3f);
    sceneHeights->commit();
    const gmtl::Vec3d point(5.0, 5.0, 0.0); // global post (20, 20)
    const float surface = sceneHeights->getPostHeight(20, 20);

    // Ground clamping: page-local interpolation, and standing water from the soil page.
    const DynamicTerrainPageIndex index = sceneHeights->toDynamicTerrainPageIndex(point);
    HeightMap* page = sceneHeights->getHeightMap(index);
    SoilAttributeMap* soilPage = sceneSoil->getSoilAttributeMap(index);
    ASSERT_TRUE(page && soilPage);
    const gmtl::Vec3d local = sceneHeights->toPageLocal(point, index);
    // The point falls exactly on a post, so interpolation has to return that post's height without
    // blending in its neighbours.
    EXPECT_FLOAT_EQ(page->getInterpolatedHeightPageLocalCoord(local), surface);
    EXPECT_FLOAT_EQ(soilPage->getWaterHeightDelta(soilPage->pageLocalCoordToGrid(local)), 0.0f);
    EXPECT_EQ(sceneHeights->toTerrainLocal(index), page->getOrigin());

    // Away from the pour the column is the profile the terrain's soil code names.
    EXPECT_NEAR(soilPage->getPost(16, 16).getTopSegment().getSandPercentage(),
                SoilProfile::find("sand")->getLayers().front().getSandPercentage(), 1e-6);

    // The soil picker's column: the poured layer on top, measured over its post.
    const SoilAttributePost& post =
        soilPage->getInterpolatedSoilAttributePost(soilPage->terrainLocalCoordToGrid(point[0], point[1]));
    ASSERT_TRUE(post.hasSegments());
    const SoilAttributeSegment& top = post.getTopSegment();
    ASSERT_TRUE(top.valid());
    EXPECT_NEAR(top.getClayPercentage(), 0.6f, 1e-5);
    EXPECT_NEAR(top.getVolume(), top.getLength() * sceneHeights->getPostArea(), 1e-7);
    EXPECT_GT(top.getWetMass(), 0.0f);
    // Poured soil is loose in both senses; the column also counts a loose natural topsoil below it.
    const float pouredLoose = DynamicTerrainManager::instance()->getLooseSoilOffset(
        index, uint32_t(local[0] / 0.25), uint32_t(local[1] / 0.25));
    EXPECT_GT(pouredLoose, 0.0f);
    // The small allowance covers float error between the two ways of measuring; beyond it the
    // column may hold more loose soil, never less.
    EXPECT_GE(post.getLooseSoilLength() + 1e-4f, pouredLoose);

    // The pick handler's push and the tracked vehicle's height change from the loaded terrain.
    page->push(gmtl::Vec3f(float(local[0]), float(local[1]), 0.0f), -0.2f);
    sceneHeights->commit();
    EXPECT_NEAR(sceneHeights->getPostHeight(20, 20), surface - 0.2f, 1e-6);
    // The loaded ground is 0.5 - 0.25 = 0.25 here. The expected delta therefore includes both the
    // pour and the push, since neither belongs to the original heights.
    const float loaded = float(0.1 * point[0] - 0.05 * point[1]);
    EXPECT_NEAR(page->getInterpolatedHeightDeltaGridCoord(page->terrainLocalCoordToGrid(point)),
                surface - 0.2f - loaded, 1e-5);

    // The export reads a const page; the dust reads the soil page's central post.
    const HeightMap* exported = page;
    HeightMapPduData record;
    const std::array<uint32_t, 2> grid = DynamicTerrainManager::instance()->getMaxGridDim();
    EXPECT_TRUE(exported->createPduData(grid[0], grid[1], record, false));
    // The cast drops the fraction, so 17 columns would give column 8, the middle one.
    EXPECT_TRUE(soilPage->getPost(uint32_t(page->getNumColumns() * 0.5), uint32_t(page->getNumRows() * 0.5))
                    .hasSegments());
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
