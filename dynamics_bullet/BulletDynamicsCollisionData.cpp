/*
 * Stores the contact points of a pair in the order they are added and hands them out by index.
 * Ignoring contacts needs the manifold, so setManifold has to come before ignore; while none is
 * set, both ignore overloads change nothing. clear drops the points but keeps the manifold
 * pointer, so an object reused for another pair needs setManifold again.
 */
#include "dynamics_bullet/BulletDynamicsCollisionData.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>

namespace quorvis::dynamics_bullet
{

int BulletDynamicsCollisionData::getNumContactPoints() const
{
    return static_cast<int>(points.size());
}

dynamics::DynamicsContactPoint& BulletDynamicsCollisionData::getContactPoint(int index)
{
    // A negative index becomes a huge size_t, so at throws std::out_of_range for it just as for an
    // index past the end.
    return points.at(static_cast<std::size_t>(index));
}

const dynamics::DynamicsContactPoint& BulletDynamicsCollisionData::getContactPoint(int index) const
{
    return points.at(static_cast<std::size_t>(index));
}

void BulletDynamicsCollisionData::ignore()
{
    for (int i = 0; i < getNumContactPoints(); ++i)
        ignore(i);
}

void BulletDynamicsCollisionData::ignore(int index)
{
    if (!manifold || index < 0 || index >= getNumContactPoints())
        return;
    // The solver skips contacts farther apart than the processing threshold.
    getContactPoint(index).setDistance(10.0f * manifold->getContactProcessingThreshold());
}

void BulletDynamicsCollisionData::addContactPoint(const BulletDynamicsContactPoint& point)
{
    points.push_back(point);
}

void BulletDynamicsCollisionData::clear()
{
    points.clear();
}

void BulletDynamicsCollisionData::reserve(int count)
{
    points.reserve(static_cast<std::size_t>(count));
}

void BulletDynamicsCollisionData::setManifold(btPersistentManifold* m)
{
    manifold = m;
}

} // namespace quorvis::dynamics_bullet
