// Clumps: soil-adjusted size, ageing on a controlled clock, the pool's limit and recycling, rejections.
#include "terrain/Clump.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsWorld.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilAttributeSegment.h"
#include "platform/weather/TemperatureController.h"
#include "platform/weather/WeatherManager.h"
#include "terrain/ClumpPool.h"
#include "terrain/ClumpSystem.h"
#include "terrain/TerrainDynamicsSettings.h"
#include "terrain/TerrainManager.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace terrain
{
namespace
{

using dynamics::testing::FakeDynamicsBody;
using dynamics::testing::FakeDynamicsWorld;

// The pool keeps its clumps for the life of the process, so their world must live as long.
FakeDynamicsWorld& world()
{
    // Held by a pointer that is never deleted, so no destructor runs at exit while pooled clumps
    // still refer to this world.
    static auto* instance = new FakeDynamicsWorld;
    return *instance;
}

// Gives each test a new ClumpSystem on a clock the test sets by hand. The world and the clump pool
// are shared by the whole process, so what one test leaves in them is seen by the next.
class ClumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TerrainManager::instance();
        system = new ClumpSystem(&world());
        system->setClock([this] { return now; });
    }
    void TearDown() override
    {
        // Gives the clumps back to the shared pool, so the next test finds none of them in use.
        // The two lines after it undo the temperature and the soil attributes that a test may have
        // set.
        system->flush();
        weather::WeatherManager::kill();
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager()->setAttributesEnabled(false);
    }

    // Sets the clock to an absolute time; it does not advance it. Seconds are divided by the
    // length of a tick: with ticks of a microsecond, at(10.5) sets 10500000.
    void at(double seconds) { now = osg::Timer_t(seconds / osg::Timer::instance()->getSecondsPerTick()); }
    // New clumps go to the back of the list. The list must not be empty, since back() has no valid
    // result then.
    osg::ref_ptr<Clump> newest() const { return system->getClumps().back(); }
    static float bodySize(const Clump& clump)
    {
        // Undoes the factor 1.3 between a clump's size and its body's scale: a scale of 0.078
        // stands for a size of 0.06.
        return static_cast<FakeDynamicsBody*>(clump.getDynamicsBody())->scaleFactor / 1.3f;
    }

    TerrainDynamicsSettings settings;
    osg::ref_ptr<ClumpSystem> system;
    osg::Timer_t now = 0;
    // The first three values are clay, silt and sand. With clay alone the soil factor is 1, so
    // only the random growth changes the radius.
    const dt::SoilAttributeSegment claySoil{1.0f, 0.0f, 0.0f, 0.3f, 0.5f, 0.1f};
};

TEST_F(ClumpTest, SoilAdjustmentShrinksSiltAndSandClumpsTwiceWhileTheBodyKeepsItsSize)
{
    const struct
    {
        float silt, sand;
        // The factors match (1 - 0.2 silt) x (1 - 0.6 sand): silt and sand 1 give 0.8 x 0.4 =
        // 0.32, and one half each gives 0.9 x 0.7 = 0.63.
        double factor;
    } cases[] = {
        {0.0f, 0.0f, 1.0}, {1.0f, 0.0f, 0.8}, {0.0f, 1.0f, 0.4}, {1.0f, 1.0f, 0.32}, {0.5f, 0.5f, 0.63}};
    for (const auto& c : cases)
        EXPECT_NEAR(Clump::soilAdjustedRadius(0.06, c.silt, c.sand), 0.06 * c.factor, 1e-8)
            << c.silt << ", " << c.sand;

    // As create takes a clump (clay 0, so no random growth): adjusted when taken, again by setRadius.
    ClumpPool* pool = ClumpPool::instance();
    // Holds only while no earlier test has used the shared pool, so this test has to run first in
    // the program.
    ASSERT_EQ(pool->getFreeClumpCount(), 0u) << "the first test of the program finds the pool empty";
    Clump* clump =
        pool->createClump(&world(), system.get(), 0.06, 0.0f, 7.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, false);
    EXPECT_FALSE(clump->isAttached());
    // Setting the radius to its own value still shrinks it: 0.06 x 0.32 = 0.0192 when taken, then
    // 0.0192 x 0.32 = 0.006144, which is 0.1024 x 0.06. The body stays at 0.06.
    clump->setRadius(clump->getRadius());
    EXPECT_NEAR(clump->getRadius(), 0.1024 * 0.06, 1e-8);
    EXPECT_FLOAT_EQ(bodySize(*clump), 0.06f);
    Clump* attached =
        pool->createClump(&world(), system.get(), 0.06, 0.0f, 7.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    EXPECT_TRUE(attached->isAttached()) << "a new clump enters the world when asked";
    // Both clumps came straight from the pool and are not in the system's list, so the flush in
    // TearDown would not return them.
    pool->releaseClump(clump);
    pool->releaseClump(attached);

    // The data model normalises fractions: silt and sand 1 each is half and half, 0.63 twice.
    system->create(gmtl::Vec3d(1, 2, 3), gmtl::Vec3f(0, 0, 0), settings,
                   dt::SoilAttributeSegment(0.0f, 1.0f, 1.0f, 0.3f, 0.5f, 0.1f));
    ASSERT_EQ(system->getClumps().size(), 1u);
    EXPECT_NEAR(newest()->getRadius(), 0.63 * 0.63 * 0.06, 1e-7);
    EXPECT_FLOAT_EQ(bodySize(*newest()), 0.06f);
    EXPECT_TRUE(newest()->isAttached());
    EXPECT_EQ(newest()->getNode()->getParent(0), system.get());
    EXPECT_EQ(world().filters.at(newest()->getDynamicsBody()), std::make_pair(16, 2));
    EXPECT_TRUE(static_cast<FakeDynamicsBody*>(newest()->getDynamicsBody())->isActive());
}

TEST_F(ClumpTest, AgesOnTheClockShrinkingAfterHalfASecondAndLeavingAfterTwo)
{
    system->setObjectStartShrinkingTime(0.5);
    system->setObjectTimespan(2.0);
    system->setObjectShrinkFactor(0.9f);
    at(10.0);
    system->create(gmtl::Vec3d(0, 0, 1), gmtl::Vec3f(0, 0, 0), settings, claySoil);
    // This reference keeps the clump at hand for the checks made after the system has dropped it.
    osg::ref_ptr<Clump> clump = newest();
    // The growth is random, up to 30 percent (0.06 to 0.078), so the steps below are given
    // relative to the radius found here.
    const double r = clump->getRadius();
    EXPECT_GE(r, 0.06 - 1e-9);
    EXPECT_LE(r, 0.06 * 1.3 + 1e-7);
    const struct
    {
        // Both limits must be passed, not just reached: at 0.5 the radius is unchanged and at 2.0
        // the clump is still there. Shrinking goes by update, not by elapsed time: the updates at
        // 0.51, 1.0 and 2.0 each multiply by 0.9, giving 0.9, 0.81 and 0.729. The update at 2.01
        // removes the clump without shrinking it again.
        double age, radius;
        bool present;
    } steps[] = {{0.1, r, true},        {0.5, r, true},         {0.51, r * 0.9, true},
                 {1.0, r * 0.81, true}, {2.0, r * 0.729, true}, {2.01, r * 0.729, false}};
    for (const auto& s : steps)
    {
        at(10.0 + s.age);
        system->update();
        EXPECT_EQ(system->getClumps().size(), s.present ? 1u : 0u) << s.age;
        EXPECT_NEAR(clump->getRadius(), s.radius, 1e-7) << s.age; // single precision
    }
    EXPECT_FALSE(clump->isAttached());
    EXPECT_EQ(clump->getNode()->getNumParents(), 0u);
    EXPECT_EQ(world().getBodies().count(clump->getDynamicsBody()), 0u);
}

TEST_F(ClumpTest, PoolHoldsAtMost512AndThe513thRecyclesTheOldest)
{
    ClumpPool* pool = ClumpPool::instance();
    // Fills the pool up front, whatever earlier tests left in it, so free and used clumps together
    // make up the capacity.
    pool->reserve(&world(), nullptr, 0.06, 0.0f, 7.0f, 1);
    EXPECT_EQ(pool->getFreeClumpCount() + pool->getClumpsInUse(), ClumpPool::CAPACITY);
    // The shared world has recorded calls since the first test, so only those after this mark are
    // counted.
    const std::size_t calls = world().calls.size();
    for (std::size_t i = 0; i < ClumpPool::CAPACITY; ++i)
        system->create(gmtl::Vec3d(double(i), 0, 1), gmtl::Vec3f(0, 0, 0), settings, claySoil);
    EXPECT_TRUE(pool->atCapacity());
    EXPECT_EQ(std::count(world().calls.begin() + long(calls), world().calls.end(), "createClump"), 0)
        << "reserved clumps are reused, none made while digging";
    // Both are taken before the next create, which changes the front of the list.
    osg::ref_ptr<Clump> oldest = system->getClumps().front();
    osg::ref_ptr<Clump> second = *std::next(system->getClumps().begin());
    // Asked directly, a full pool returns null. Making room is the work of ClumpSystem::create,
    // which gives up its own oldest clump, as the next step shows.
    EXPECT_EQ(pool->createClump(&world(), system.get(), 0.06, 0, 7, 1, 0, 0, 0, 0, false), nullptr);

    system->create(gmtl::Vec3d(-1, 0, 1), gmtl::Vec3f(0, 0, 0), settings, claySoil);
    EXPECT_EQ(system->getClumps().size(), ClumpPool::CAPACITY);
    EXPECT_EQ(system->getClumps().front(), second);
    EXPECT_EQ(newest(), oldest) << "the oldest clump comes back as the newest";
    EXPECT_EQ(pool->getClumpsInUse(), ClumpPool::CAPACITY);

    // Another system cannot make room in this one: no clump, no crash.
    osg::ref_ptr<ClumpSystem> other = new ClumpSystem(&world());
    other->create(gmtl::Vec3d(0, 0, 1), gmtl::Vec3f(0, 0, 0), settings, claySoil);
    EXPECT_TRUE(other->getClumps().empty());

    system->flush();
    EXPECT_TRUE(system->getClumps().empty());
    EXPECT_EQ(system->getNumChildren(), 0u);
    EXPECT_EQ(pool->getClumpsInUse(), 0u);
    EXPECT_EQ(pool->getFreeClumpCount(), ClumpPool::CAPACITY);
}

TEST_F(ClumpTest, SoilThatMakesNoClump)
{
    // Warm enough that water is not frozen; the same water segment makes a clump further down, at
    // -10.
    weather::WeatherManager::instance()->getTemperatureController()->setTemperature(20.0f);
    const dt::SoilAttributeSegment none;
    const dt::SoilAttributeSegment water = dt::SoilAttributeSegment::water(0.1f);
    dt::SoilAttributeMapManager* soil = dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();

    system->create(gmtl::Vec3d(0, 0, 1), gmtl::Vec3f(0, 0, 0), settings, water);
    EXPECT_TRUE(system->getClumps().empty()) << "warm water";
    soil->setAttributesEnabled(true);
    system->create(gmtl::Vec3d(0, 0, 1), gmtl::Vec3f(0, 0, 0), settings, none);
    EXPECT_TRUE(system->getClumps().empty()) << "no soil while attributes are on";

    soil->setAttributesEnabled(false);
    // Nothing is flushed between the steps, so the counts add up: 1 after this clump, 2 after the
    // frozen water.
    system->create(gmtl::Vec3d(0, 0, 1), gmtl::Vec3f(0, 0, 0), settings, none);
    ASSERT_EQ(system->getClumps().size(), 1u) << "no soil while attributes are off is clay";
    EXPECT_FLOAT_EQ(newest()->getClayPercentage(), 1.0f);
    weather::WeatherManager::instance()->getTemperatureController()->setTemperature(-10.0f);
    system->create(gmtl::Vec3d(0, 0, 1), gmtl::Vec3f(0, 0, 0), settings, water);
    EXPECT_EQ(system->getClumps().size(), 2u) << "frozen water";
    // Checks only that the clump's state set carries the uniform, not its value.
    const osg::Uniform* fog = newest()->getNode()->getStateSet()->getUniform("fogDensity");
    ASSERT_NE(fog, nullptr);
}

} // namespace
} // namespace terrain
} // namespace quorvis
