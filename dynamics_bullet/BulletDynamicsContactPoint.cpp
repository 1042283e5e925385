/*
 * Keeps a contact's normal and distance in step in two places: the setters store into this object
 * and, when there is an engine contact, into that as well.
 */
#include "dynamics_bullet/BulletDynamicsContactPoint.h"

#include "platform/gmtl/BulletConvert.h"

#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>

namespace quorvis::dynamics_bullet
{

BulletDynamicsContactPoint::BulletDynamicsContactPoint(const gmtl::Vec3f& normal, float distance,
                                                       const gmtl::Vec3d& position, btManifoldPoint* point)
    : DynamicsContactPoint(normal, distance, position), point(point)
{
}

void BulletDynamicsContactPoint::setNormal(const gmtl::Vec3f& n)
{
    normal = n;
    // Bullet expects a unit vector in world space, pointing from body B towards body A.
    if (point)
        point->m_normalWorldOnB = gmtl::toBullet(n);
}

void BulletDynamicsContactPoint::setDistance(float d)
{
    distance = d;
    if (point)
        point->setDistance(d);
}

} // namespace quorvis::dynamics_bullet
