// The scene group of the terrain's loose-soil clumps: creates them from soil, ages, shrinks and recycles
// them.
#pragma once

#include "platform/gmtl/Vec.h"

#include <osg/Group>
#include <osg/Timer>
#include <osg/ref_ptr>

#include <functional>
#include <list>

namespace quorvis
{
namespace dt
{
class SoilAttributeSegment;
}
namespace dynamics
{
class DynamicsWorld;
}

namespace terrain
{

class Clump;
class TerrainDynamicsSettings;

/// The clump nodes are its children; clumps come from and go back to ClumpPool. Times in seconds. Main
/// thread only.
class ClumpSystem : public osg::Group
{
public:
    /// The process timer's tick unless set otherwise.
    using Clock = std::function<osg::Timer_t()>;

    /// The world is not owned; clumps put their bodies into it.
    explicit ClumpSystem(dynamics::DynamicsWorld* world);

    /// One clump of the segment's soil at a terrain-local position, thrown with the velocity. None for an
    /// invalid segment while soil attributes are on, for water that the weather does not freeze, or for
    /// soil of no clay, silt, sand or water. When the pool is full the oldest clumps of this system make
    /// room.
    void create(const gmtl::Vec3d& position, const gmtl::Vec3f& velocity,
                const TerrainDynamicsSettings& settings, const dt::SoilAttributeSegment& segment);
    /// Releases clumps older than the time span and shrinks those older than the start-shrinking time.
    void update();
    /// Releases every clump.
    void flush();

    void setObjectTimespan(double seconds) { objectTimespan = seconds; }
    void setObjectStartShrinkingTime(double seconds) { objectStartShrinkingTime = seconds; }
    void setObjectShrinkFactor(float factor) { objectShrinkFactor = factor; }
    double getObjectTimespan() const { return objectTimespan; }
    double getObjectStartShrinkingTime() const { return objectStartShrinkingTime; }
    float getObjectShrinkFactor() const { return objectShrinkFactor; }
    dynamics::DynamicsWorld* getWorld() const { return world; }
    /// Oldest first.
    const std::list<osg::ref_ptr<Clump>>& getClumps() const { return clumps; }
    /// Null restores the process timer.
    void setClock(Clock clock);

protected:
    /// Gives the clumps back to the pool.
    ~ClumpSystem() override;

private:
    std::list<osg::ref_ptr<Clump>> clumps;
    dynamics::DynamicsWorld* world;
    double objectTimespan = 2.0;
    double objectStartShrinkingTime = 0.5;
    /// Set by the owner right after construction; the settings' default until then.
    float objectShrinkFactor = 0.9f;
    Clock clock;
};

} // namespace terrain
} // namespace quorvis
