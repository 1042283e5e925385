#include "terrain/ClumpPool.h"

namespace quorvis
{
namespace terrain
{

ClumpPool* ClumpPool::instance()
{
    static ClumpPool* pool = new ClumpPool;
    return pool;
}

ClumpPool::ClumpPool()
{
    freeClumps.reserve(CAPACITY);
}

ClumpPool::ClumpPool(const ClumpPool& other) : clumpsInUse(other.clumpsInUse), sharedGeode(other.sharedGeode)
{
    // A copied vector would only reserve its size: the capacity is the pool's limit.
    freeClumps.reserve(CAPACITY);
    freeClumps = other.freeClumps;
}

ClumpPool& ClumpPool::operator=(const ClumpPool& other)
{
    freeClumps.reserve(CAPACITY);
    freeClumps = other.freeClumps;
    clumpsInUse = other.clumpsInUse;
    sharedGeode = other.sharedGeode;
    return *this;
}

void ClumpPool::reserve(dynamics::DynamicsWorld* world, osg::Group*, double radius, float restitution,
                        float friction, int nodeMask)
{
    // Clumps in use count too: more clumps than the capacity would outgrow the free list's reservation,
    // which is the limit.
    while (freeClumps.size() + clumpsInUse < freeClumps.capacity())
    {
        osg::ref_ptr<Clump> clump =
            new Clump(world, radius, restitution, friction, sharedGeode, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
        sharedGeode = clump->getGeode();
        clump->getNode()->setNodeMask(osg::Node::NodeMask(nodeMask));
        freeClumps.push_back(clump);
    }
}

Clump* ClumpPool::createClump(dynamics::DynamicsWorld* world, osg::Group* parent, double radius,
                              float restitution, float friction, float clay, float silt, float sand,
                              float waterVolume, float frozen, bool attach)
{
    if (atCapacity())
        return nullptr;
    osg::ref_ptr<Clump> clump;
    if (freeClumps.empty())
    {
        clump = new Clump(world, radius, restitution, friction, sharedGeode, clay, silt, sand, waterVolume,
                          frozen, attach);
        sharedGeode = clump->getGeode();
        // A new clump enters the world when asked, as a recycled one does.
        if (attach)
            clump->attachToWorld();
    }
    else
    {
        clump = freeClumps.back();
        freeClumps.pop_back();
        // The new soil first: the radius is adjusted for it, not for the clump's previous soil.
        clump->setAttributeUniforms(clay, silt, sand, waterVolume, frozen);
        clump->setRadius(radius);
        clump->setFriction(friction);
        if (attach)
            clump->attachToWorld();
    }
    ++clumpsInUse;
    parent->addChild(clump->getNode().get());
    // The node holds the clump as its update callback; the clump stays alive through it and the system.
    return clump.get();
}

void ClumpPool::releaseClump(const osg::ref_ptr<Clump>& clump)
{
    --clumpsInUse;
    clump->detach();
    freeClumps.push_back(clump);
}

} // namespace terrain
} // namespace quorvis
