// The height-map manager: pages in the scene and on the height-field body, low-resolution fields,
// received pages from the prefetch cache, physics without a world or a root agent, and the clumps and dust
// of digging.
#include "agent/RigidBodyComponent.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/testing/LogCapture.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/HeightMapUpdate.h"
#include "platform/particle_effect/ParticleEffectComponent.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/Clump.h"
#include "terrain/ClumpSystem.h"
#include "terrain/OsgSoilAttributeMapManager.h"
#include "terrain/PageCaches.h"
#include "terrain/tests/HeightFixture.h"

#include <osg/observer_ptr>

#include <gtest/gtest.h>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using logging::testing::LogCapture;
using Index = dt::DynamicTerrainPageIndex;

// Creates, removes and deforms height pages through the manager, then looks for the traces they
// leave: children of the scene groups, shapes on the single height-field body, the "Terrain" agent
// under the root, and log lines. Tests that need physics call enableDynamics before asking for
// their first page, because a page gets its shape when it is made. Received pages are built as
// network messages and put in the prefetch cache, from which page creation takes them. A derived
// fixture adds a dust clock to follow sliding soil into clumps and dust.
class HeightMapManagerTest : public HeightTest
{
protected:
    /// A received page of `columns` x `rows` posts over page `index`, at height(c, r).
    KDIS::PDU::Scaled_Height_Map_PDU* makePdu(const Index& index, uint32_t columns, uint32_t rows,
                                              const std::function<float(uint32_t, uint32_t)>& height) const
    {
        dt::DynamicTerrainManager* model = dt::DynamicTerrainManager::instance();
        const gmtl::Vec3d origin = manager->toTerrainLocal(index);
        const gmtl::Vec3d corner = model->convertTerrainLocalToGcc(origin);
        // The geocentric axes are turned against the local ones, so an edge cannot be given as (0,
        // 4, 0). Both ends are converted and subtracted, which leaves the 4 m page side in the
        // message's frame.
        const gmtl::Vec3d nw = model->convertTerrainLocalToGcc(origin + gmtl::Vec3d(0, 4, 0)) - corner;
        const gmtl::Vec3d se = model->convertTerrainLocalToGcc(origin + gmtl::Vec3d(4, 0, 0)) - corner;
        // Handed out as a plain pointer, so whoever receives it has to see to its lifetime.
        auto* pdu = new KDIS::PDU::Scaled_Height_Map_PDU;
        pdu->SetNumberOfCols(KDIS::KUINT16(columns));
        pdu->SetNumberOfRows(KDIS::KUINT16(rows));
        // The corner keeps double precision because geocentric coordinates run to millions of
        // metres, where a float is good to about half a metre. The edge vectors are only some 4 m
        // long and fit a float well.
        pdu->SetSouthWestCorner(KDIS::DATA_TYPE::WorldCoordinates(corner[0], corner[1], corner[2]));
        pdu->SetNorthWestVector(KDIS::DATA_TYPE::Vector(float(nw[0]), float(nw[1]), float(nw[2])));
        pdu->SetSouthEastVector(KDIS::DATA_TYPE::Vector(float(se[0]), float(se[1]), float(se[2])));
        const float scale = dt::HeightMapUpdate::scaleFor(4.0f);
        std::vector<KDIS::KUINT16> codes;
        // Columns run fastest, so post (c, r) is code r * columns + c: with 17 columns, post (3,
        // 2) is number 37.
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
                codes.push_back(dt::HeightMapUpdate::encodeHeight(height(c, r), scale));
        pdu->SetScale(scale);
        pdu->SetHeights(codes);
        return pdu;
    }

    // Low-resolution fields are shapes on the same body and count here as well; without a body the
    // answer is zero.
    std::size_t bodyPages() const
    {
        return manager->getHeightFieldBody() ? manager->getHeightFieldBody()->asBody()->getShapeCount() : 0;
    }
    // Allows for a test that has deleted the root.
    agent::AgentNode* terrainAgent() const { return root ? root->getChild("Terrain") : nullptr; }
};

// First in this program: no start location has made a physics world yet.
TEST_F(HeightMapManagerTest, WithoutAPhysicsWorldPagesAreDrawnAndPhysicsIsSkippedWithOneWarning)
{
    ASSERT_EQ(terrain->getDynamicsWorld(), nullptr);
    // The settings are switched on directly because enableDynamics would set a start location and
    // so create the world this test has to do without.
    TerrainDynamicsSettings settings;
    settings.setEnabled(true);
    manager->setTerrainDynamicsSettings(settings);
    LogCapture log({"terrain.osgheightmap"});
    page(0, 0);
    page(1, 0);
    // The two pages and this call each want physics, yet one warning must cover all three.
    manager->ensureDynamicHeightFieldsAroundLocation(gmtl::Vec3d(50, 50, 0), 3.0f);
    EXPECT_EQ(manager->getHeightMapGroup()->getNumChildren(), 2u);
    EXPECT_EQ(manager->getHeightMapGroupOriginal()->getNumChildren(), 2u);
    EXPECT_EQ(manager->getHeightFieldBody(), nullptr);
    EXPECT_EQ(manager->getClumpSystem(), nullptr);
    EXPECT_EQ(log.messages("terrain.osgheightmap", logging::LEVEL_WARN),
              std::vector<std::string>{"Terrain pages have no physics: no physics world"});
}

TEST_F(HeightMapManagerTest, WithoutARootAgentPagesAreDrawnAndPhysicsIsSkippedWithOneWarning)
{
    // The world has to exist first, so that the absent root is the only thing that stops the
    // physics.
    enableDynamics();
    agent::AgentFactory::setRootAgent(nullptr);
    delete root;
    // TearDown deletes this pointer again, which is harmless only when it is null.
    root = nullptr;
    LogCapture log({"terrain.osgheightmap"});
    page(0, 0);
    page(0, 1);
    EXPECT_EQ(manager->getHeightMapGroup()->getNumChildren(), 2u);
    EXPECT_EQ(manager->getHeightFieldBody(), nullptr);
    EXPECT_EQ(log.messages("terrain.osgheightmap", logging::LEVEL_WARN),
              std::vector<std::string>{"Terrain pages have no physics: no agent named root"});
}

TEST_F(HeightMapManagerTest, WithDynamicsOffPagesOnlyEnterTheScene)
{
    // An earlier test may have left a clump system behind, so the test checks that it stays the
    // same one and not that there is none.
    ClumpSystem* clumps = manager->getClumpSystem();
    page(0, 0);
    page(1, 1);
    EXPECT_EQ(manager->getHeightFieldBody(), nullptr);
    EXPECT_EQ(manager->getClumpSystem(), clumps);
    EXPECT_EQ(terrainAgent(), nullptr);
    EXPECT_EQ(manager->removePage(Index(1, 1)), nullptr);
    EXPECT_EQ(manager->getHeightMapGroup()->getNumChildren(), 1u);
    EXPECT_EQ(manager->getHeightMapGroupOriginal()->getNumChildren(), 1u);
}

TEST_F(HeightMapManagerTest, PagesSitInBothGroupsTheOutlinesAndOnTheBodyUntilRemoved)
{
    enableDynamics();
    osg::ref_ptr<osg::Group> outlines = manager->getWireframePagesGroup();
    ASSERT_TRUE(outlines);
    // An observer pointer does not keep the page alive and turns null when the page is deleted. A
    // ref_ptr here would hold the page and hide a reference left behind by removePage.
    osg::observer_ptr<OsgHeightMap> first = page(2, 3);
    page(3, 3);
    EXPECT_EQ(manager->getHeightMapGroup()->getNumChildren(), 2u);
    EXPECT_EQ(manager->getHeightMapGroupOriginal()->getNumChildren(), 2u);
    EXPECT_EQ(outlines->getNumChildren(), 2u);
    EXPECT_EQ(bodyPages(), 2u);
    ASSERT_TRUE(first.valid());
    auto* transform = dynamic_cast<osg::PositionAttitudeTransform*>(first->getParent(0));
    ASSERT_NE(transform, nullptr);
    // Page indices times the 4 m side: 2 * 4 and 3 * 4.
    EXPECT_EQ(transform->getPosition(), osg::Vec3d(8, 12, 0));
    EXPECT_NE(first->getDynamicsHeightFieldShape(), nullptr);
    ASSERT_NE(terrainAgent(), nullptr);
    EXPECT_EQ(terrainAgent()->getRigidBody()->getBody(), manager->getHeightFieldBody()->asBody());

    EXPECT_EQ(manager->removePage(Index(2, 3)), nullptr);
    EXPECT_FALSE(first.valid()) << "released with its last scene parent";
    // Removing an absent page is allowed and also answers null, so the proof lies in the counts
    // below, which have dropped by one and not by two.
    EXPECT_EQ(manager->removePage(Index(2, 3)), nullptr);
    EXPECT_EQ(manager->getHeightMapGroup()->getNumChildren(), 1u);
    EXPECT_EQ(manager->getHeightMapGroupOriginal()->getNumChildren(), 1u);
    EXPECT_EQ(outlines->getNumChildren(), 1u);
    EXPECT_EQ(bodyPages(), 1u);

    manager->clear();
    EXPECT_EQ(manager->getHeightMapGroup()->getNumChildren(), 0u);
    EXPECT_EQ(outlines->getNumChildren(), 0u);
    EXPECT_EQ(manager->getHeightFieldBody(), nullptr);
    EXPECT_EQ(terrainAgent(), nullptr) << "the agent went with its body";
}

TEST_F(HeightMapManagerTest, ClearPhysicsThenANewPageRecreatesBodyAndAgent)
{
    enableDynamics();
    page(0, 0);
    // Adds a field on page (5, 0), well away from the loaded page, so that clearPhysics has both
    // kinds of shape to remove.
    manager->ensureDynamicHeightFieldsAroundLocation(gmtl::Vec3d(20, 2, 0), 1.0f);
    dynamics::DynamicsHeightFieldBody* body = manager->getHeightFieldBody();
    ASSERT_NE(body, nullptr);
    // Taken while the body is in the world. The pages and fields share that one body, so clearing
    // lowers the number by exactly one.
    const std::size_t worldBodies = terrain->getDynamicsWorld()->getBodies().size();
    manager->clearPhysics();
    EXPECT_EQ(manager->getHeightFieldBody(), nullptr);
    EXPECT_EQ(terrainAgent(), nullptr);
    EXPECT_EQ(terrain->getDynamicsWorld()->getBodies().size(), worldBodies - 1);
    // The page itself stays in the manager and loses only its shape.
    EXPECT_EQ(dynamic_cast<OsgHeightMap*>(manager->getHeightMap(Index(0, 0)))->getDynamicsHeightFieldShape(),
              nullptr);
    EXPECT_TRUE(manager->getLowResDynamicHeightFieldIndices().empty());

    page(1, 0);
    ASSERT_NE(manager->getHeightFieldBody(), nullptr);
    ASSERT_NE(terrainAgent(), nullptr);
    EXPECT_EQ(terrainAgent()->getRigidBody()->getBody(), manager->getHeightFieldBody()->asBody());
    // Page (0, 0) is still loaded but is not put back on the new body, which carries just the page
    // made after the clearing.
    EXPECT_EQ(bodyPages(), 1u);
    EXPECT_EQ(terrain->getDynamicsWorld()->getBodies().size(), worldBodies);
}

TEST_F(HeightMapManagerTest, LowResolutionFieldsAroundALocation)
{
    enableDynamics();
    // The counts fit a radius cut down to whole 4 m pages in each direction. Radius 3 gives 0 and
    // a single page; radius 10 gives 2 and a 5 x 5 block, less the centre that is already there,
    // so 24. Radius 4 gives 1 and a 3 x 3 block of 9, less the loaded page (1, 0), so 8.
    const struct
    {
        const char* name;
        gmtl::Vec3d location;
        float radius;
        std::size_t added;
    } cases[] = {
        {"radius 3 on 4 m pages: the centre page", {102, 102, 0}, 3.0f, 1},
        {"radius 10: 5 x 5 pages", {102, 102, 0}, 10.0f, 24},
        {"the same again: none", {102, 102, 0}, 10.0f, 0},
        {"next to a loaded page: not on it", {6, 2, 0}, 4.0f, 8},
    };
    // Loaded before any field is asked for, because the last case expects its place to be left
    // out.
    page(1, 0);
    LogCapture log({"terrain.osgheightmap"});
    std::size_t before = 0;
    for (const auto& c : cases)
    {
        manager->ensureDynamicHeightFieldsAroundLocation(c.location, c.radius);
        const std::size_t now = manager->getLowResDynamicHeightFieldIndices().size();
        EXPECT_EQ(now - before, c.added) << c.name;
        before = now;
    }
    // One line for each field added: 1 + 24 + 0 + 8.
    EXPECT_EQ(log.count("Adding low res heightfield to "), 33);
    EXPECT_EQ(manager->getLowResDynamicHeightField(Index(1, 0)), nullptr);
    EXPECT_NE(manager->getLowResDynamicHeightField(Index(0, 0)), nullptr);
    // The 33 fields and the one full page.
    EXPECT_EQ(bodyPages(), 34u);

    log.clear();
    // This place got a field in the last case, as a neighbour of page (1, 0). A full page must
    // drive that field out, or two shapes would cover the same ground.
    page(0, 0);
    EXPECT_EQ(log.messages("terrain.osgheightmap", logging::LEVEL_INFO),
              (std::vector<std::string>{"Creating osg height map 0, 0", "Removing 0, 0"}));
    EXPECT_EQ(manager->getLowResDynamicHeightField(Index(0, 0)), nullptr);
    EXPECT_EQ(bodyPages(), 34u) << "the page's shape took the field's place";
}

TEST_F(HeightMapManagerTest, ACachedPageIsBuiltOnceAndNeverOnTheSoilServer)
{
    HeightMapCache& cache = terrain->getPrefetchedHeightMapCache();
    const Index index(4, -2);
    // No terrain is loaded, so a sampled page is flat at 0, while this slope is -1.6 at post (16,
    // 0). That one post therefore tells which source a page was built from.
    auto slope = [](uint32_t c, uint32_t r) { return -0.1f * float(c) + 0.05f * float(r); };
    LogCapture log({"terrain.osgheightmap"});

    dt::DynamicTerrainManager::instance()->setSimManager(true);
    cache.addPdu(makePdu(index, 17, 17, slope));
    ASSERT_TRUE(cache.contains(index));
    EXPECT_FLOAT_EQ(page(4, -2)->getHeight(16, 0), 0.0f) << "the soil server samples";
    EXPECT_TRUE(cache.contains(index));
    // Without this the next request would return the page that already exists and never look in
    // the cache.
    manager->removePage(index);
    dt::DynamicTerrainManager::instance()->setSimManager(false);

    OsgHeightMap* received = page(4, -2);
    EXPECT_FALSE(cache.contains(index)) << "used once";
    // Heights arrive as whole multiples of the scale, so a decoded height is compared to within
    // one step.
    const float scale = dt::HeightMapUpdate::scaleFor(4.0f);
    // Every fourth post is enough to reach all four edges, as 16 is the last index.
    for (uint32_t r = 0; r < 17; r += 4)
        for (uint32_t c = 0; c < 17; c += 4)
            EXPECT_NEAR(received->getHeight(c, r), slope(c, r), scale) << c << ", " << r;
    EXPECT_EQ(received->getOrigin(), manager->toTerrainLocal(index));
    EXPECT_FLOAT_EQ(received->getTextureUpdater()->get(TextureUpdater::MARKS, 16, 0), 1.0f);
    manager->removePage(index);
    EXPECT_FLOAT_EQ(page(4, -2)->getHeight(16, 0), 0.0f) << "a second creation samples";
    manager->removePage(index);

    // Another station's grid: refused, dropped, sampled.
    cache.addPdu(makePdu(index, 9, 9, slope));
    log.clear();
    EXPECT_FLOAT_EQ(page(4, -2)->getHeight(8, 0), 0.0f);
    EXPECT_FALSE(cache.contains(index));
    const std::vector<std::string> warnings = log.messages("terrain.osgheightmap", logging::LEVEL_WARN);
    // Has to stop the test on a mismatch, because the next line reads the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Dropping the cached height page 4, -2 of 9 x 9 posts"), std::string::npos);
}

// Runs with terrain dynamics and dust both on, so that one displacement can be followed to the
// clumps it sheds and the dust it raises.
class DiggingHooksTest : public HeightMapManagerTest
{
protected:
    void SetUp() override
    {
        HeightMapManagerTest::SetUp();
        // Comes after the base set-up, which fetches the manager and the saved settings this call
        // builds on.
        enableDynamics();
        terrain->setDustClock([this] { return ticks; });
        terrain->enableDust(true);
    }
    void TearDown() override
    {
        // The clock callback refers to this object and must be gone before it is.
        terrain->setDustClock(nullptr);
        terrain->enableDust(false);
        HeightMapManagerTest::TearDown();
    }

    // The root also carries agents that are not dust, such as "Terrain", so children without the
    // effect component are skipped. The sizes keep the order of the children, which lets a test
    // cut off those it has already seen.
    std::vector<float> dustSizes() const
    {
        std::vector<float> sizes;
        for (agent::AgentNode* child : root->getChildren())
            if (auto* effect = dynamic_cast<particle_effect::ParticleEffectComponent*>(
                    child->getComponent("ParticleEffectComponent")))
                sizes.push_back(effect->getConfig().size);
        return sizes;
    }

    uint32_t ticks = 100000;
};

TEST_F(DiggingHooksTest, ClumpsAndDustComeFromSlidingSoil)
{
    // Clumps and dust are decided separately. Clumps need dynamics on and a loss at a post above
    // the delta, so a delta of 10 m suppresses them under a 3 m heap. Dust depends on the height
    // moved in sum and comes even with dynamics off.
    const struct
    {
        const char* name;
        float heap;
        float postDelta;
        bool enabled;
        bool clumps;
        std::vector<float> dust;
    } cases[] = {
        {"a 3 m heap slides: clumps, and dust of the capped size", 3.0f, 0.015f, true, true, {4.375f}},
        {"a small heap moves less than 1.5 m in sum: no dust", 0.3f, 0.015f, true, true, {}},
        {"soil lost below the clump delta", 3.0f, 10.0f, true, false, {4.375f}},
        {"dynamics off", 3.0f, 0.015f, false, false, {4.375f}},
    };
    int x = 0;
    for (const auto& c : cases)
    {
        TerrainDynamicsSettings settings = manager->getTerrainDynamicsSettings();
        // Dynamics are on while the page is made, also for the case that runs without them, so
        // that the clump system exists and can be asked afterwards. The case's own setting follows
        // just before the heap is raised.
        settings.setEnabled(true);
        settings.setPostDeltaToCreateClump(c.postDelta);
        manager->setTerrainDynamicsSettings(settings);
        OsgHeightMap* p = page(x, 5);
        // Three pages apart, so soil sliding in one case does not reach the page of the next.
        x += 3;
        ASSERT_NE(manager->getClumpSystem(), nullptr);
        // Clumps of the previous case would otherwise pass for this one's.
        manager->getClumpSystem()->flush();
        settings.setEnabled(c.enabled);
        manager->setTerrainDynamicsSettings(settings);
        ticks += 1000;
        const std::vector<float> dustBefore = dustSizes();
        // Post (8, 8) is the middle of the 17 x 17 page, which leaves the heap room to slide to
        // all sides.
        p->setHeight(8, 8, c.heap, true, false, 0.0f);
        manager->processGranularDisplacement(0.016f, dt::TerrainModifier(), nullptr, nullptr, nullptr);
        EXPECT_LT(p->getHeight(8, 8), c.heap) << c.name << ": the heap slid";
        EXPECT_EQ(!manager->getClumpSystem()->getClumps().empty(), c.clumps) << c.name;
        std::vector<float> dust = dustSizes();
        // Effects of earlier cases stay under the root and come first, so dropping that many from
        // the front leaves those of this case.
        dust.erase(dust.begin(), dust.begin() + long(dustBefore.size()));
        EXPECT_EQ(dust, c.dust) << c.name;
    }

    // The threshold itself, and the flags the data model never sends.
    ticks += 1000;
    const std::size_t effects = dustSizes().size();
    // Exactly 1.5 m raises nothing: the sum has to exceed the threshold.
    manager->applyHeightDisplacementCallback(1.5f, 0.0f, page(0, 5));
    EXPECT_EQ(dustSizes().size(), effects);
    ticks += 1000;
    manager->applyHeightDisplacementCallback(10.0f, 0.0f, page(0, 5));
    // A sum of 10 m gives the same size as the 3 m heap, which shows the cap at work.
    EXPECT_EQ(dustSizes().back(), 4.375f);
    TerrainDynamicsSettings settings = manager->getTerrainDynamicsSettings();
    // The last case of the table left dynamics off, and clumps need them.
    settings.setEnabled(true);
    manager->setTerrainDynamicsSettings(settings);
    manager->getClumpSystem()->flush();
    const dt::DynamicTerrainPagePost post(Index(0, 5), 3, 3);
    // The three calls differ only in their two flags, so the flags alone decide: true followed by
    // false is the one pair that makes a clump.
    manager->erodeToPostCallback(false, false, 1.0f, dt::SoilAttributeSegment(), post, 1.0f);
    manager->erodeToPostCallback(true, true, 1.0f, dt::SoilAttributeSegment(), post, 1.0f);
    EXPECT_TRUE(manager->getClumpSystem()->getClumps().empty());
    manager->erodeToPostCallback(true, false, 1.0f, dt::SoilAttributeSegment(), post, 1.0f);
    ASSERT_EQ(manager->getClumpSystem()->getClumps().size(), 1u);
    // A moving body reports where the last step left it.
    terrain->getDynamicsWorld()->stepSimulation(1.0f / 60.0f);
    gmtl::Matrix44d placed;
    manager->getClumpSystem()->getClumps().front()->getDynamicsBody()->getTransform(placed);
    // Post 3 at 0.25 m spacing is 0.75 m from the page corner, and page row 5 begins at y = 20.
    // The fourth matrix column holds the position.
    EXPECT_NEAR(placed(0, 3), 0.75, 1e-3) << "at the post";
    EXPECT_NEAR(placed(1, 3), 20.75, 1e-3);
    // The wider tolerance leaves room for the fall during the step, about 9.81 / 3600 or 0.003 m
    // under normal gravity.
    EXPECT_NEAR(placed(2, 3), 1.0, 1e-2) << "at the height given";
    manager->getClumpSystem()->flush();
}

TEST_F(HeightMapManagerTest, ADisplacementRedrawsTheHeightAndSoilDebugViews)
{
    OsgSoilAttributeMapManager* soil = terrain->getSoilAttributeMapManager();
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> heights = new sceneutils::SimpleGeometryGenerator;
    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> soilLines = new sceneutils::SimpleGeometryGenerator;
    // Placed far from page (0, 0), so that a line left over from before the redraw pulls the
    // bounds visibly away.
    const osg::Vec3 stray(500, 500, 0);
    for (sceneutils::SimpleGeometryGenerator* generator : {heights.get(), soilLines.get()})
        generator->addLine(stray, stray + osg::Vec3(1, 0, 0), osg::Vec4(1, 1, 1, 1));
    manager->setDebugGeometry(heights);
    soil->setDebugGeometry(soilLines);
    soil->setAttributesEnabled(true);
    OsgHeightMap* p = page(0, 0);
    // Both the page's debug flag and the generators are set before the displacement, since that is
    // what triggers the redraw.
    p->setDebug(true);
    p->setHeight(8, 8, 1.0f, true, false, 0.0f);
    manager->processGranularDisplacement(0.016f, dt::TerrainModifier(), nullptr, nullptr, nullptr);
    // The switches are undone before the checks, so a failing ASSERT cannot leave them set. The
    // test's own references keep both generators alive to be measured.
    soil->setAttributesEnabled(false);
    manager->setDebugGeometry(nullptr);
    soil->setDebugGeometry(nullptr);

    for (sceneutils::SimpleGeometryGenerator* generator : {heights.get(), soilLines.get()})
    {
        const osg::BoundingSphere bound = generator->computeBound();
        // If the stray line had survived beside the page's lines, the centre would lie near x =
        // 250, and alone near 500. An empty generator has no valid bounds and passes, as it too
        // has been cleared.
        EXPECT_FALSE(bound.valid() && bound.center().x() > 100.0f) << "the stray line was cleared";
    }
    const osg::BoundingSphere drawn = heights->computeBound();
    ASSERT_TRUE(drawn.valid()) << "the page's loose soil is drawn";
    // The heap stands at (2, 2), the middle of the 4 m page; the 3 m allow for the height and
    // spread of the lines.
    EXPECT_LT((drawn.center() - osg::Vec3(2, 2, 0)).length(), 3.0f);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
