// Dust effects: the timeout on an injected millisecond clock, wet soil, and the layer's fractions.
#include "terrain/tests/TerrainFixture.h"

#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/particle_effect/ParticleEffectComponent.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/OsgSoilAttributeMapManager.h"

#include <osg/Uniform>

#include <cmath>
#include <memory>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

// Counts dust effects as children that addDust hangs under a root agent, so the root has to be
// registered before a call and its child count read after it. Time comes from a static millisecond
// counter which the terrain reads as its dust clock; the tests push it past the timeout wherever
// two effects must not merge. SetUp leaves soil attributes off and the pour soil dry, a state in
// which dust rises, and each test then changes the one condition it is about.
class DustTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        root = std::make_unique<agent::AgentNode>("root");
        agent::AgentFactory::setRootAgent(root.get());
        // The callback captures this fixture, so TearDown has to take it back before the fixture
        // is destroyed.
        terrain->setDustClock([this] { return ticks; });
        terrain->enableDust(true);
        // Well past the last effect of any earlier test.
        ticks += 100000;
        soil()->setAttributesEnabled(false);
        soil()->setPourDegreeOfSaturation(0.0f);
    }
    void TearDown() override
    {
        // The factory gets a plain pointer, so it must let go of the agent before reset() deletes
        // it.
        agent::AgentFactory::setRootAgent(nullptr);
        root.reset();
        terrain->setDustClock(nullptr);
        terrain->enableDust(false);
        soil()->setAttributesEnabled(false);
        dt::DynamicTerrainManager::instance()->setSimManager(false);
        TerrainTest::TearDown();
    }

    OsgSoilAttributeMapManager* soil() { return terrain->getSoilAttributeMapManager(); }
    void dust() { terrain->addDust(gmtl::Vec3d(1.0, 2.0, 3.0), false, false, 2.25f, 1.0f, 0.5f, 1.0f); }
    std::size_t effects() const { return root->getChildren().size(); }

    /// The pour saturation that gives exactly this water share by volume (as a float).
    void setPourWater(float share)
    {
        // At full saturation the pores hold nothing but water, so the share read back is the
        // porosity. Dividing by it gives the saturation wanted: with a porosity of 0.4, a share of
        // 0.3 needs 0.75.
        soil()->setPourDegreeOfSaturation(1.0f);
        const float porosity = soil()->getPourWaterVolumePercentage();
        float saturation = share / porosity;
        soil()->setPourDegreeOfSaturation(saturation);
        // Rounding can leave the share a hair above the one asked for, which would put the 0.30
        // case on the wrong side of the limit. The saturation goes down one float at a time until
        // the share no longer exceeds it.
        while (soil()->getPourWaterVolumePercentage() > share)
            soil()->setPourDegreeOfSaturation(saturation = std::nextafter(saturation, 0.0f));
    }

    // Static, so that time keeps rising from one test to the next although gtest builds a new
    // fixture for each.
    static inline uint32_t ticks = 5000;
    std::unique_ptr<agent::AgentNode> root;
};

// The cases close in on the timeout from both sides: 99 ms still merges the two calls, 101 ms no
// longer does.
TEST_F(DustTest, OneEffectPerTimeout)
{
    const struct
    {
        uint32_t apartMs;
        std::size_t effects;
    } cases[] = {{50, 1}, {150, 2}, {99, 1}, {101, 2}};
    for (const auto& c : cases)
    {
        // A new root brings the count back to zero for each case, and it has to be registered
        // again because the factory knows agents by address.
        root = std::make_unique<agent::AgentNode>("root");
        agent::AgentFactory::setRootAgent(root.get());
        ticks += 10000;
        dust();
        ticks += c.apartMs;
        dust();
        EXPECT_EQ(effects(), c.effects) << c.apartMs << " ms apart";
    }
    terrain->enableDust(false);
    ticks += 10000;
    dust();
    // The root still holds the two effects of the 101 ms case, so a count of two means the last
    // call added none.
    EXPECT_EQ(effects(), 2u) << "dust off";
}

TEST_F(DustTest, WetSoilRaisesNoDustWhateverTheFlagsWithAttributesOff)
{
    // A water share of 0.30 still dusts and 0.31 does not. The flags vary on both sides of that
    // limit to show that they do not shift it.
    const struct
    {
        float water;
        bool granular, sample;
        bool dusts;
    } cases[] = {{0.30f, false, false, true},
                 {0.31f, false, false, false},
                 {0.30f, true, true, true},
                 {0.31f, true, false, false},
                 {0.31f, false, true, false}};
    for (const auto& c : cases)
    {
        setPourWater(c.water);
        // A full second rules out the timeout as the reason for a missing effect.
        ticks += 1000;
        const std::size_t before = effects();
        terrain->addDust(gmtl::Vec3d(0, 0, 0), c.granular, c.sample, 1.0f, 1.0f, 1.0f, 1.0f);
        EXPECT_EQ(effects() - before, c.dusts ? 1u : 0u) << c.water << c.granular << c.sample;
    }
}

TEST_F(DustTest, TheEffectCarriesTheSampledLayersFractionsAndSitsAtThePosition)
{
    soil()->setAttributesEnabled(true);
    dt::DynamicTerrainManager::instance()->setSimManager(true);
    load(makeFlat(100.0, 0.0));
    const gmtl::Vec3d position(5.0, 6.0, 0.5);
    // Pages are 4 m wide, so (5, 6) lies on page (1, 1), whose corner is at (4, 4).
    const dt::DynamicTerrainPageIndex index =
        terrain->getHeightMapManager()->toDynamicTerrainPageIndex(position);
    terrain->addDust(position, false, true, 4.375f, 1.0f, 1.25f, 1.0f);
    ASSERT_EQ(effects(), 1u);

    const dt::SoilAttributeMap* page = soil()->getSoilAttributeMap(index);
    ASSERT_NE(page, nullptr);
    // Post (8, 8) is the middle of the page and not the post nearest the position in x. It can
    // stand for the sampled one as long as the layer has the same fractions across this flat page.
    const dt::SoilAttributeSegment& layer = page->getPost(8, 8).getTopSegment();
    ASSERT_TRUE(layer.valid());
    agent::AgentNode* effect = root->getChildren().front();
    EXPECT_EQ(effect->getPosition(), position);
    auto* component = dynamic_cast<particle_effect::ParticleEffectComponent*>(
        effect->getComponent("ParticleEffectComponent"));
    ASSERT_NE(component, nullptr);
    EXPECT_FLOAT_EQ(component->getConfig().size, 4.375f);
    EXPECT_FLOAT_EQ(component->getConfig().duration, 1.25f);
    const osg::StateSet* state = component->getEffectNode()->getStateSet();
    const struct
    {
        const char* name;
        float value;
    } fractions[] = {{"clayPercentage", layer.getClayPercentage()},
                     {"siltPercentage", layer.getSiltPercentage()},
                     {"sandPercentage", layer.getSandPercentage()}};
    for (const auto& f : fractions)
    {
        float value = -1.0f;
        ASSERT_TRUE(state->getUniform(f.name)->get(value)) << f.name;
        EXPECT_FLOAT_EQ(value, f.value) << f.name;
    }

    // Off the soil server the terrain is not sampled: the pour composition colours the dust.
    dt::DynamicTerrainManager::instance()->setSimManager(false);
    ticks += 1000;
    // The sampling flag and the soil attributes are both still on here; the server role is all
    // that has changed.
    terrain->addDust(position, false, true, 1.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(effects(), 2u);
    auto* second = static_cast<particle_effect::ParticleEffectComponent*>(
        root->getChildren().back()->getComponent("ParticleEffectComponent"));
    // The result of get() is not checked below, so the impossible start value makes an unread
    // uniform fail the comparison.
    float clay = -1.0f;
    second->getEffectNode()->getStateSet()->getUniform("clayPercentage")->get(clay);
    EXPECT_FLOAT_EQ(clay, soil()->getPourClayPercentage());
}

// The wetness is that of the data model's soil of the moment, which may be a plain manager of its own:
// its pour soil decides, not the terrain manager's.
TEST_F(DustTest, TheDataModelsPlainSoilManagerDecidesTheWetness)
{
    dt::SoilAttributeMapManager* own = soil();
    dt::SoilAttributeMapManager plain(nullptr);
    dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(&plain);
    // The terrain manager's own soil stays dry from SetUp, so the saturated case would raise dust
    // if that soil were asked.
    for (const auto& [saturation, dusts] : {std::pair{0.0f, true}, std::pair{1.0f, false}})
    {
        plain.setPourDegreeOfSaturation(saturation);
        ticks += 1000;
        const std::size_t before = effects();
        terrain->addDust(gmtl::Vec3d(0, 0, 0), true, false, 1.0f, 1.0f, 1.0f, 1.0f);
        EXPECT_EQ(effects() - before, dusts ? 1u : 0u) << "saturation " << saturation;
    }
    // The data model must not keep the address of a local object. The checks above are EXPECTs,
    // which do not leave the test early, so this line is reached even when one fails.
    dt::DynamicTerrainManager::instance()->setSoilAttributeMapManager(own);
}

TEST_F(DustTest, NoRootAgentNoEffectAndNoCrash)
{
    // Only the registration goes; the fixture still owns the agent, so its children can be counted
    // afterwards.
    agent::AgentFactory::setRootAgent(nullptr);
    dust();
    EXPECT_EQ(effects(), 0u);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
