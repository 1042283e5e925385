/*
 * Turns soil into short-lived clumps and takes them back as they age. create() decides whether the
 * soil yields a clump, borrows one from ClumpPool, sets it up and appends it to the list; update()
 * shrinks and releases clumps from the front. Each clump is stamped with the current tick and
 * appended, which keeps the list in order of age. The eviction in create() and the early stop in
 * update() both rest on that order.
 */
#include "terrain/ClumpSystem.h"

#include "dynamics/DynamicsBody.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilAttributeSegment.h"
#include "platform/weather/WaterController.h"
#include "platform/weather/WeatherManager.h"
#include "terrain/Clump.h"
#include "terrain/ClumpPool.h"
#include "terrain/TerrainDynamicsSettings.h"

#include <cmath>
#include <cstdlib>

namespace quorvis
{
namespace terrain
{

namespace
{
// A composition share this close to 0 counts as none.
constexpr float NONE = 1e-5f;

osg::Timer_t processTick()
{
    return osg::Timer::instance()->tick();
}

bool soilAttributesEnabled()
{
    const dt::SoilAttributeMapManager* soil =
        dt::DynamicTerrainManager::instance()->getSoilAttributeMapManager();
    return soil && soil->getAttributesEnabled();
}
} // namespace

ClumpSystem::ClumpSystem(dynamics::DynamicsWorld* world) : world(world), clock(processTick)
{
    setName("ClumpSystem");
}

ClumpSystem::~ClumpSystem()
{
    flush();
}

void ClumpSystem::setClock(Clock value)
{
    // Calling an empty std::function throws, so null is replaced here and create() and update()
    // can call the clock unchecked.
    clock = value ? std::move(value) : Clock(processTick);
}

void ClumpSystem::create(const gmtl::Vec3d& position, const gmtl::Vec3f& velocity,
                         const TerrainDynamicsSettings& settings, const dt::SoilAttributeSegment& segment)
{
    // An invalid segment with soil attributes off keeps these values, so that soil is treated as
    // pure clay.
    float clay = 1.0f, silt = 0.0f, sand = 0.0f, waterVolume = 0.0f, frozen = 0.0f;
    if (segment.valid())
    {
        clay = segment.getClayPercentage();
        silt = segment.getSiltPercentage();
        sand = segment.getSandPercentage();
        waterVolume = segment.getWaterVolumePercentage();
        frozen = segment.getFrozenPercentage();
        if (segment.isLiquid())
        {
            const weather::WaterController* water = weather::WeatherManager::instance()->getWaterController();
            if (!water->isFrozen(-frozen) && !water->isFreezing(-frozen))
                return;
        }
    }
    else if (soilAttributesEnabled())
        return;
    if (std::fabs(clay) < NONE && std::fabs(silt) < NONE && std::fabs(sand) < NONE &&
        std::fabs(waterVolume) < NONE)
        return;

    const osg::Timer_t now = clock();
    ClumpPool* pool = ClumpPool::instance();
    while (pool->atCapacity() && !clumps.empty())
    {
        pool->releaseClump(clumps.front());
        clumps.pop_front();
    }
    // Made unattached (the last argument), so that radius, time stamp and position are set before
    // attachToWorld() puts the body into the world.
    Clump* clump =
        pool->createClump(world, this, settings.getClumpRadius(), settings.getClumpRestitution(),
                          settings.getClumpFriction(), clay, silt, sand, waterVolume, frozen, false);
    // Every clump in use is held elsewhere: nothing to throw.
    if (!clump)
        return;
    const double r = clump->getRadius();
    const double draw = double(std::rand()) / double(RAND_MAX);
    // Clay enlarges the clump by a random share: clay 1 and a draw of 0.5 turn a radius of 0.2
    // into 0.23, while soil without clay keeps the radius.
    clump->setRadius(r + clay * draw * float(r * 0.3));
    clump->setMoverTimestamp(now);
    clump->setPosition(position);
    clump->attachToWorld();
    clump->setVelocity(velocity);
    clump->getDynamicsBody()->activate();
    clumps.push_back(clump);
}

void ClumpSystem::update()
{
    const osg::Timer_t now = clock();
    ClumpPool* pool = ClumpPool::instance();
    // Stops at the first clump too young to shrink, as those behind it are no older. Shrinking
    // compounds per call: at a factor of 0.9, ten calls leave about 0.35 of the radius, so its
    // speed follows the call rate.
    for (auto it = clumps.begin(); it != clumps.end();)
    {
        const double age = (*it)->getSecondsSinceMoverTimestamp(now);
        if (age > objectTimespan)
        {
            pool->releaseClump(*it);
            it = clumps.erase(it);
        }
        else if (age > objectStartShrinkingTime)
        {
            (*it)->setRadius(objectShrinkFactor * (*it)->getRadius());
            ++it;
        }
        else
            break;
    }
}

void ClumpSystem::flush()
{
    ClumpPool* pool = ClumpPool::instance();
    for (const osg::ref_ptr<Clump>& clump : clumps)
        pool->releaseClump(clump);
    clumps.clear();
}

} // namespace terrain
} // namespace quorvis
