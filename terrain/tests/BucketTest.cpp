// The dig callback's bucket with the test excavator: scooping and dumping keep the soil, clumps and dust of
// soil leaving the bucket, the pouring sound, and bad bucket set-ups refused.
#include "agent/AgentNode.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/testing/LogCapture.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"
#include "platform/particle_effect/ParticleEffectComponent.h"
#include "platform/vehicle/testing/TestExcavator.h"
#include "sound/Sound.h"
#include "terrain/Clump.h"
#include "terrain/ClumpSystem.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/tests/DigFixture.h"

#include <osg/MatrixTransform>

#include <iterator>
#include <thread>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using logging::testing::LogCapture;
using vehicle::testing::TestExcavator;

/// Opens the clump dump to the tests.
class DumpingCallback : public DigUpdateCallback
{
public:
    using DigUpdateCallback::DigUpdateCallback;
    using DigUpdateCallback::dumpClumps;

protected:
    ~DumpingCallback() override = default;
};

class BucketTest : public DigTest
{
protected:
    void SetUp() override
    {
        DigTest::SetUp();
        bucketTransform = new osg::MatrixTransform;
        bucketTransform->addChild(new osg::Group);
        scene->addChild(bucketTransform.get());
        excavator = new TestExcavator(1.0, 0.5, 0.3);
    }

    /// Terrain volume (cubic metres above z = 0) of the ground the bucket reaches.
    double groundVolume()
    {
        const std::array<float, 2>& s = manager->getPostSpacing();
        return manager->getVolume(0, 0, int64_t(20.0 / s[0]), int64_t(20.0 / s[1]));
    }
    /// A frame of real time, so the bucket's soil moves by a known rate.
    void bucketFrame()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        update();
    }
    float swell() const
    {
        return dt::DynamicTerrainManager::instance()
            ->getSoilAttributeMapManager()
            ->getCurrentSoilProfile()
            ->getParameters()
            .swell;
    }
    /// The dust effects under the root agent, oldest first.
    std::vector<const particle_effect::ParticleEffectConfig*> dust() const
    {
        std::vector<const particle_effect::ParticleEffectConfig*> found;
        for (agent::AgentNode* child : root->getChildren())
            if (auto* effect = dynamic_cast<particle_effect::ParticleEffectComponent*>(
                    child->getComponent("ParticleEffectComponent")))
                found.push_back(&effect->getConfig());
        return found;
    }

    osg::ref_ptr<osg::MatrixTransform> bucketTransform;
    osg::ref_ptr<TestExcavator> excavator;
};

TEST_F(BucketTest, BadBucketSetUpsAreRefusedWithAWarning)
{
    LogCapture log({"digupdate"});
    osg::ref_ptr<osg::MatrixTransform> empty = new osg::MatrixTransform;
    osg::ref_ptr<osg::MatrixTransform> leaf = new osg::MatrixTransform;
    leaf->addChild(new osg::Node);
    callback->setBucketXForm(nullptr);
    callback->setBucketXForm(empty.get());
    callback->setBucketXForm(leaf.get());
    EXPECT_EQ(log.messages("digupdate", logging::LEVEL_WARN).size(), 2u);
    EXPECT_EQ(empty->getNumChildren(), 0u);
    EXPECT_EQ(leaf->getNumChildren(), 1u);
    update();
    EXPECT_FALSE(callback->hasValidTerrainModifierCenter());

    // A good transform but no vehicle: one warning, and the frames settle the ground instead.
    callback->setBucketXForm(bucketTransform.get());
    update();
    update();
    update();
    EXPECT_TRUE(callback->hasValidTerrainModifierCenter());
    EXPECT_EQ(log.count("no vehicle"), 1);
}

TEST_F(BucketTest, TheBucketFollowsItsTransform)
{
    bucketTransform->setMatrix(osg::Matrixd::translate(3.0, 4.0, 5.0));
    callback->setBucketXForm(bucketTransform.get());
    callback->setVehicle(excavator);
    EXPECT_EQ(callback->getTerrainModifierCenter(), gmtl::Vec3d(0.0, 0.0, 0.0));
    update();
    EXPECT_EQ(callback->getTerrainModifierCenter(), gmtl::Vec3d(3.0, 4.0, 5.0));
    EXPECT_EQ(callback->getTerrainModifierTransform().getTrans(), osg::Vec3d(3.0, 4.0, 5.0));
}

TEST_F(BucketTest, AScoopAndADumpKeepTheSoilAndTheSoundFadesUpOnlyWhileSoilLeaves)
{
    callback->setBucketXForm(bucketTransform.get());
    callback->setVehicle(excavator);
    ASSERT_NE(callback->getPouringSound(), nullptr);
    const double ground = groundVolume();

    // Above the ground first, so the first bucket frame's motion from (0, 0, 0) moves no soil.
    excavator->place(gmtl::Vec3d(8.0, 8.0, 5.0), false);
    update();
    update();
    excavator->place(gmtl::Vec3d(8.0, 8.0, 0.1), false);
    bucketFrame();
    const float held = excavator->getBucketSoilVolume();
    ASSERT_GT(held, 0.1f);
    const double bank = ground - groundVolume();
    EXPECT_NEAR(held, bank * (1.0 + swell()), 1e-3) << "the bucket holds the bank volume swollen";
    EXPECT_EQ(callback->getPouringSound()->getGain(), 0.0f) << "nothing left the bucket";

    // Lifted, carried and turned over: it runs out and the sound fades up while it does.
    excavator->place(gmtl::Vec3d(12.0, 12.0, 3.0), false);
    bucketFrame();
    EXPECT_FLOAT_EQ(excavator->getBucketSoilVolume(), held);
    excavator->place(gmtl::Vec3d(12.0, 12.0, 3.0), true);
    bucketFrame();
    EXPECT_LT(excavator->getBucketSoilVolume(), held);
    EXPECT_GT(callback->getPouringSound()->getGain(), 0.0f);
    for (int frame = 0; frame < 100 && excavator->getBucketSoilVolume() > 0.0f; ++frame)
        bucketFrame();
    EXPECT_EQ(excavator->getBucketSoilVolume(), 0.0f);
    EXPECT_NEAR(groundVolume() - ground, bank * swell(), 1e-3) << "the ground grew by the swell";
    // Each frame without change fades it down (the sound's step runs from its update in the same frame).
    const float poured = callback->getPouringSound()->getGain();
    update();
    EXPECT_LT(callback->getPouringSound()->getGain(), poured);
    for (int frame = 0; frame < 200 && callback->getPouringSound()->getGain() > 0.0f; ++frame)
        update();
    EXPECT_EQ(callback->getPouringSound()->getGain(), 0.0f) << "no change fades it out";
    EXPECT_FALSE(dt::DynamicTerrainManager::instance()
                     ->getSoilAttributeMapManager()
                     ->getGranularAttributeSegment()
                     .valid());
    // Clumps off: the excavator was told while soil poured out, and when it stopped.
    ASSERT_FALSE(excavator->pouringCalls.empty());
    EXPECT_NE(std::find(excavator->pouringCalls.begin(), excavator->pouringCalls.end(), true),
              excavator->pouringCalls.end());
    EXPECT_FALSE(excavator->pouringCalls.back());
}

TEST_F(BucketTest, DumpsCollectUntilAMillilitreLeftThenMakeClumpsAndDust)
{
    enableDynamics();
    page(0, 0);
    ASSERT_NE(manager->getClumpSystem(), nullptr);
    terrain->enableDust(true);
    uint32_t ticks = 1000000;
    terrain->setDustClock([&ticks] { return ticks += 1000; }); // every cloud a second after the last
    osg::ref_ptr<DumpingCallback> dumping = new DumpingCallback(viewer.get(), terrain, scene.get());
    const gmtl::Vec3d from(2.0, 2.0, 1.0), to(2.7, 2.0, 1.0), scatter(0.0, 0.15, 0.0), offset(0.0, 0.0, 0.5);
    auto clumps = [&] { return manager->getClumpSystem()->getClumps().size(); };

    dumping->dumpClumps(0.0f, from, to, scatter, offset);
    dumping->dumpClumps(-0.0005f, from, to, scatter, offset);
    EXPECT_EQ(clumps(), 0u);
    EXPECT_EQ(dust().size(), 0u);
    dumping->dumpClumps(-0.0006f, from, to, scatter, offset);
    EXPECT_EQ(clumps(), 1u);
    ASSERT_EQ(dust().size(), 2u);
    EXPECT_FLOAT_EQ(dust()[0]->size, 1.0f);
    EXPECT_FLOAT_EQ(dust()[0]->rate, 1.75f);
    EXPECT_FLOAT_EQ(dust()[1]->size, 2.0f);
    EXPECT_FLOAT_EQ(dust()[1]->rate, 7.5f);
    EXPECT_FLOAT_EQ(dust()[1]->duration, 0.5f);

    // 20 at once: trunc(20 x 0.3) = 6 clumps, the first cloud at its caps; all along the line to `to`.
    dumping->dumpClumps(-20.0f, from, to, scatter, offset);
    EXPECT_EQ(clumps(), 7u);
    ASSERT_EQ(dust().size(), 4u);
    EXPECT_FLOAT_EQ(dust()[2]->size, 3.75f);
    EXPECT_FLOAT_EQ(dust()[2]->rate, 10.5f);
    // Each clump starts on the first six sevenths of the line, moved up to once the scatter aside.
    terrain->getDynamicsWorld()->stepSimulation(1.0f / 60.0f); // one step brings the bodies in place
    for (const auto& clump : manager->getClumpSystem()->getClumps())
    {
        gmtl::Matrix44d body;
        clump->getDynamicsBody()->getTransform(body);
        EXPECT_GE(body(0, 3), 2.0 - 1e-3);
        EXPECT_LE(body(0, 3), 2.6 + 1e-3);
        EXPECT_GE(body(1, 3), 2.0 - 1e-3);
        EXPECT_LE(body(1, 3), 2.15 + 1e-3);
    }

    // Clumps off: the same dump raises both clouds and makes no clump.
    TerrainDynamicsSettings off = manager->getTerrainDynamicsSettings();
    off.setEnabled(false);
    manager->setTerrainDynamicsSettings(off);
    dumping->dumpClumps(-20.0f, from, to, scatter, offset);
    EXPECT_EQ(clumps(), 7u);
    EXPECT_EQ(dust().size(), 6u);

    terrain->removeChild(dumping->getModifierGeometry());
    terrain->setDustClock(nullptr);
    terrain->enableDust(false);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
