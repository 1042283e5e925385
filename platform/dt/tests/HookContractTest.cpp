// The calls a subclass of the managers and pages sees, in order, for the main operations.
#include "platform/dt/tests/TerrainFixture.h"

#include "platform/dt/HeightMapFactory.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapFactory.h"

#include <memory>
#include <sstream>

namespace quorvis
{
namespace dt
{
namespace test
{
namespace
{

// Records the virtual calls that managers, pages, factories and samplers receive and compares them
// with expected lists. The recording subclasses append a line to a shared journal, and the
// creating and committing overrides then run the base version so that the real work still happens.
// The fixture points the journal at its own vector for the length of a test. Emptying that vector
// after a step lets the next one be judged on its own calls. Calls repeated for many posts are
// counted or collapsed instead of listed.
std::vector<std::string>* journal = nullptr;

void note(const std::string& call)
{
    // Calls made while the fixture is being built or torn down find no journal and are dropped.
    if (journal)
        journal->push_back(call);
}

std::string at(const DynamicTerrainPageIndex& i)
{
    std::ostringstream s;
    s << "(" << i.x << "," << i.y << ")";
    return s.str();
}

class RecordingPage : public HeightMap
{
public:
    using HeightMap::HeightMap;
    float setHeight(uint32_t c, uint32_t r, float h, bool changed, bool update, float tolerance) override
    {
        // Counted, not noted: one cut writes many posts, and a line for each would swamp the
        // ordered list.
        ++heightWrites;
        return HeightMap::setHeight(c, r, h, changed, update, tolerance);
    }
    void commitGrid() override
    {
        note("commitGrid" + at(getIndex()));
        HeightMap::commitGrid();
    }
    void copyFrom(const HeightMap& other, uint32_t oc, uint32_t orow, uint32_t c, uint32_t r, bool u,
                  float t) override
    {
        ++stitched;
        HeightMap::copyFrom(other, oc, orow, c, r, u, t);
    }
    void copyTo(HeightMap& other, uint32_t oc, uint32_t orow, uint32_t c, uint32_t r, bool u,
                float t) override
    {
        ++pushed;
        HeightMap::copyTo(other, oc, orow, c, r, u, t);
    }
    bool importPduData(const HeightMapUpdate& update, const gmtl::Vec3d& o, const gmtl::Vec3d& nw,
                       const gmtl::Vec3d& se) override
    {
        note("importPduData" + at(getIndex()));
        return HeightMap::importPduData(update, o, nw, se);
    }
    int heightWrites = 0;
    int stitched = 0;
    int pushed = 0;
};

class RecordingFactory : public HeightMapFactory
{
public:
    HeightMap* createHeightMap(const DynamicTerrainPageIndex& index, float sx, float sy,
                               const utility::Grid2d<float>& grid) override
    {
        note("factory" + at(index));
        // The factory owns its pages and the manager gets a bare pointer. Pages stay in order of
        // creation, so pages[0] is the first one a test asked for.
        pages.push_back(std::make_unique<RecordingPage>(index, sx, sy, grid));
        return pages.back().get();
    }
    std::vector<std::unique_ptr<RecordingPage>> pages;
};

class RecordingSampler : public HeightSampler
{
public:
    void sample(const gmtl::Vec3d& origin, float, float, utility::Grid2d<float>& grid) override
    {
        std::ostringstream s;
        s << "sample(" << origin[0] << "," << origin[1] << ")";
        note(s.str());
        // Flat ground at 1.0 makes any other height in a test the result of an edit or a received
        // record.
        std::fill(grid.getValues().begin(), grid.getValues().end(), 1.0f);
    }
};

class RecordingManager : public HeightMapManager
{
public:
    // Members are constructed before the constructor body runs, so the factory exists when its
    // address is handed over. It could not be used that early as an argument to the base
    // constructor.
    explicit RecordingManager(HeightSampler* s) : HeightMapManager(s) { setHeightMapFactory(&factory); }
    HeightMap* createHeightMap(const DynamicTerrainPageIndex& index) override
    {
        note("createHeightMap" + at(index));
        return HeightMapManager::createHeightMap(index);
    }
    void addHeightMap(const DynamicTerrainPageIndex& index, HeightMap* page) override
    {
        note("addHeightMap" + at(index));
        HeightMapManager::addHeightMap(index, page);
    }
    void onDirty(HeightMap* page) override { note("onDirty" + at(page->getIndex())); }
    void erodeToPostCallback(bool, bool, float, const SoilAttributeSegment&, const DynamicTerrainPagePost&,
                             float) override
    {
        // A run of consecutive calls is kept as one entry, so the expected list does not depend on
        // how many posts slide. The journal is tested here as well as in note, because back()
        // reads it directly, and empty() must come before back().
        if (journal && (journal->empty() || journal->back() != "erodeToPostCallback"))
            note("erodeToPostCallback");
    }
    void applyHeightDisplacementCallback(float d, float, HeightMap* page) override
    {
        // The displaced amount must be positive even where soil is cut away.
        EXPECT_GT(d, 0.0f);
        note("applyHeightDisplacementCallback" + at(page->getIndex()));
    }
    void postProcessGranularDisplacement() override { note("postProcessGranularDisplacement"); }
    RecordingFactory factory;
};

class RecordingSoilPage : public SoilAttributeMap
{
public:
    using SoilAttributeMap::SoilAttributeMap;
    void update() override { note("soilPageUpdate" + at(getIndex())); }
};

class RecordingSoilFactory : public SoilAttributeMapFactory
{
public:
    SoilAttributeMap* createSoilAttributeMap(const DynamicTerrainPageIndex& index, float sx, float sy,
                                             const utility::Grid2d<SoilAttributePost>& posts) override
    {
        note("soilFactory" + at(index));
        pages.push_back(std::make_unique<RecordingSoilPage>(index, sx, sy, getNumAttributes(),
                                                            createAttributeTypeEnums(), 4.0f, posts));
        return pages.back().get();
    }
    std::vector<std::unique_ptr<RecordingSoilPage>> pages;
};

class RecordingSoilManager : public SoilAttributeMapManager
{
public:
    explicit RecordingSoilManager(SoilAttributeSampler* s) : SoilAttributeMapManager(s)
    {
        setSoilAttributeMapFactory(&factory);
    }
    void updateMaps() override
    {
        note("updateMaps");
        SoilAttributeMapManager::updateMaps();
    }
    void addSoilAttributeMap(SoilAttributeMap* page) override
    {
        note("addSoilAttributeMap" + at(page->getIndex()));
        SoilAttributeMapManager::addSoilAttributeMap(page);
    }
    RecordingSoilFactory factory;
};

class HookContractTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        DynamicTerrainManager::instance()->setSoilAttributeMapManager(nullptr);
        manager = std::make_unique<RecordingManager>(&recordingSampler);
        soilManager = std::make_unique<RecordingSoilManager>(nullptr);
        DynamicTerrainManager::instance()->setHeightMapManager(manager.get());
        DynamicTerrainManager::instance()->setSoilAttributeMapManager(soilManager.get());
        // Set last, so that building and installing the managers leaves no entries in the first
        // step's list.
        journal = &calls;
    }
    void TearDown() override
    {
        // Cleared before the base tear-down: later calls are then not recorded, and the pointer
        // does not outlive the vector it refers to.
        journal = nullptr;
        TerrainTest::TearDown();
    }
    std::vector<std::string> take()
    {
        std::vector<std::string> result;
        // The swap empties the vector in place, so the journal pointer stays valid for the next
        // step.
        result.swap(calls);
        return result;
    }

    // Members are destroyed in reverse order, so the sampler outlives the manager that was given
    // its address.
    RecordingSampler recordingSampler;
    std::unique_ptr<RecordingSoilManager> soilManager;
    std::unique_ptr<RecordingManager> manager;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(HookContractTest, MainOperationsCallTheHooksInOrder)
{
    struct Step
    {
        const char* name;
        std::function<void()> run;
        Calls expected;
    };
    const float down[3] = {0.0f, 0.0f, -1.0f};
    float amount = 0.0f;
    // The steps share one manager and run in this order, each starting from the state the one
    // before left. Moving or dropping a step changes what the later ones expect.
    const Step steps[] = {
        {"first need of a page",
         [&] { manager->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 0)); },
         {"createHeightMap(0,0)", "sample(0,0)", "factory(0,0)", "addHeightMap(0,0)"}},
        {"a page already there", [&] { manager->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 0)); }, {}},
        {"commit of a clean page", [&] { manager->commit(); }, {}},
        {"a cut inside one page",
         [&]
         {
             manager->processGranularDisplacement(0.016f, makeBox(gmtl::Vec3d(2.0, 2.0, 1.2), 0.5, 0.5, 0.5),
                                                  down, nullptr, &amount);
         },
         {"applyHeightDisplacementCallback(0,0)", "postProcessGranularDisplacement"}},
        {"commit after the cut", [&] { manager->commit(); }, {"onDirty(0,0)", "commitGrid(0,0)"}},
        {"sliding of a loose heap",
         [&]
         {
             // Raises post (8, 8) to 3.0 above ground at about 1.0, a step of some 2 m over a post
             // spacing of 0.25 m, which is steep enough to slide. The empty modifier and null
             // direction in the next call cut nothing, leaving only the sliding.
             manager->getHeightMap(DynamicTerrainPageIndex(0, 0))->setHeight(8, 8, 3.0f, true, false, 0.0f);
             manager->processGranularDisplacement(0.016f, TerrainModifier(), nullptr, nullptr, nullptr);
         },
         {"erodeToPostCallback", "applyHeightDisplacementCallback(0,0)", "postProcessGranularDisplacement"}},
        {"commit with soil attributes on",
         [&]
         {
             // The slide of the step before was never committed, so the height page is still dirty
             // and its two calls come first. The soil pages are updated only after the height
             // grids are committed.
             soilManager->setAttributesEnabled(true);
             soilManager->getOrCreateSoilAttributeMap(DynamicTerrainPageIndex(0, 0));
             manager->commit();
         },
         {"soilFactory(0,0)", "addSoilAttributeMap(0,0)", "onDirty(0,0)", "commitGrid(0,0)", "updateMaps",
          "soilPageUpdate(0,0)"}},
        {"a pour and a push-down, then commit",
         [&]
         {
             // With attributes off, the commit makes no soil calls. The pour and the push-down
             // touch the same page, which is reported dirty once for both.
             soilManager->setAttributesEnabled(false);
             manager->pour(gmtl::Vec3d(1.0, 3.0, 0.0), 0.5, 0.05f);
             manager->pushDownTerrain(makeBox(gmtl::Vec3d(3.0, 1.0, 1.4), 0.3, 0.3, 0.5));
             manager->commit();
         },
         {"onDirty(0,0)", "commitGrid(0,0)"}},
        {"a page beside an existing one",
         [&]
         {
             // Page (1, 0) starts at x = 1 * 4 m, hence the sample at (4,0).
             soilManager->setAttributesEnabled(false);
             manager->getOrCreateHeightMap(DynamicTerrainPageIndex(1, 0));
         },
         {"createHeightMap(1,0)", "sample(4,0)", "factory(1,0)", "addHeightMap(1,0)"}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.run();
        EXPECT_EQ(take(), step.expected);
    }
    EXPECT_GT(amount, 0.0f);
    // Every height change went through the pages' setHeight, and the new page took its border by copyFrom.
    EXPECT_GT(manager->factory.pages[0]->heightWrites, 25);
    // One copyFrom for each of the 17 posts in the column shared with page (0, 0).
    EXPECT_EQ(manager->factory.pages[1]->stitched, 17);
}

TEST_F(HookContractTest, AReceivedPageIsCreatedImportedPushedToNeighboursAndCommitted)
{
    // The neighbour has to exist beforehand, or there would be no page to push the border to. The
    // take below discards the calls its creation made.
    manager->getOrCreateHeightMap(DynamicTerrainPageIndex(1, 0));
    take();
    std::vector<uint16_t> codes(17 * 17, HeightMapUpdate::encodeHeight(2.0f, 0.001f));
    // The corner and the two vectors cover page (0, 0) exactly: 4 m each way with 17 posts a side.
    manager->onHeightMapUpdateTerrainLocal(17, 17, 0.001f, gmtl::Vec3d(0, 0, 0), gmtl::Vec3d(0, 4, 0),
                                           gmtl::Vec3d(4, 0, 0), codes);
    EXPECT_EQ(take(), (Calls{"createHeightMap(0,0)", "sample(0,0)", "factory(0,0)", "addHeightMap(0,0)",
                             "importPduData(0,0)", "onDirty(0,0)", "commitGrid(0,0)", "onDirty(1,0)",
                             "commitGrid(1,0)"}));
    EXPECT_EQ(manager->factory.pages[1]->pushed, 17) << "the shared column went to the neighbour";
    // Column 0 of page (1, 0) is column 16 of page (0, 0), so it takes the received 2.0 in place
    // of the sampled 1.0.
    EXPECT_FLOAT_EQ(manager->getHeightMap(DynamicTerrainPageIndex(1, 0))->getHeight(0, 5), 2.0f);
}

TEST_F(HookContractTest, ClearAndRemoveNeverDeleteAPageTheyDidNotMake)
{
    manager->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 0));
    manager->getOrCreateHeightMap(DynamicTerrainPageIndex(0, 1));
    // removePage only drops the page from the manager and hands the pointer back; a second call
    // for the same index finds nothing and returns null.
    HeightMap* removed = manager->removePage(DynamicTerrainPageIndex(0, 1));
    EXPECT_EQ(removed, manager->factory.pages[1].get());
    EXPECT_EQ(manager->removePage(DynamicTerrainPageIndex(0, 1)), nullptr);
    manager->clear();
    EXPECT_TRUE(manager->getHeightMaps().empty());
    // The pages are the factory's and still usable (the sanitizer would catch a delete).
    EXPECT_FLOAT_EQ(manager->factory.pages[0]->getHeight(3, 3), 1.0f);
}

} // namespace
} // namespace test
} // namespace dt
} // namespace quorvis
