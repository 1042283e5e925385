// The process-wide pool of clumps: clumps are made once and recycled, never destroyed.
#pragma once

#include "terrain/Clump.h"

#include <osg/Group>
#include <osg/ref_ptr>

#include <cstdint>
#include <vector>

namespace quorvis
{
namespace terrain
{

/// At most CAPACITY clumps are in use at once. A clump is either free here (detached) or in use under a
/// parent group. Main thread only; the instance is made without a lock and lives until the process ends.
class ClumpPool
{
public:
    static constexpr std::size_t CAPACITY = 512;

    static ClumpPool* instance();

    ClumpPool();
    /// A copy keeps the same capacity and shares the clumps and the geode.
    ClumpPool(const ClumpPool& other);
    ClumpPool& operator=(const ClumpPool& other);

    /// Makes free clumps until the pool holds CAPACITY of them (those in use included), so that none is
    /// made while digging. The group is not used.
    void reserve(dynamics::DynamicsWorld* world, osg::Group* group, double radius, float restitution,
                 float friction, int nodeMask);
    /// A free clump (or a new one) of the radius, friction and soil under parent; null at capacity. A
    /// recycled clump keeps its body's size and restitution; it enters the world when attach is set.
    Clump* createClump(dynamics::DynamicsWorld* world, osg::Group* parent, double radius, float restitution,
                       float friction, float clay, float silt, float sand, float waterVolume, float frozen,
                       bool attach);
    /// Detaches the clump and keeps it for reuse.
    void releaseClump(const osg::ref_ptr<Clump>& clump);
    bool atCapacity() const { return clumpsInUse >= freeClumps.capacity(); }

    uint32_t getClumpsInUse() const { return clumpsInUse; }
    std::size_t getFreeClumpCount() const { return freeClumps.size(); }

private:
    std::vector<osg::ref_ptr<Clump>> freeClumps;
    uint32_t clumpsInUse = 0;
    osg::ref_ptr<osg::Geode> sharedGeode;
};

} // namespace terrain
} // namespace quorvis
