/*
 * Passes Bullet's debug-draw callbacks on to the application's drawer, converting vectors to gmtl
 * types on the way; numbers and text go through as they are. The drawer pointer is used without a
 * null test, so it must be valid whenever Bullet draws.
 */
#include "dynamics_bullet/BulletDrawer.h"

#include "dynamics/DynamicsDebugDrawer.h"
#include "platform/gmtl/BulletConvert.h"

namespace quorvis::dynamics_bullet
{

BulletDrawer::BulletDrawer(dynamics::DynamicsDebugDrawer* drawer) : drawer(drawer) {}

void BulletDrawer::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    drawer->drawLine(gmtl::fromBullet(from), gmtl::fromBullet(to), gmtl::fromBullet(color));
}

void BulletDrawer::drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                                    int lifeTime, const btVector3& color)
{
    drawer->drawContactPoint(gmtl::fromBullet(pointOnB), gmtl::fromBullet(normalOnB), distance, lifeTime,
                             gmtl::fromBullet(color));
}

void BulletDrawer::reportErrorWarning(const char* text)
{
    drawer->reportErrorWarning(text);
}

void BulletDrawer::draw3dText(const btVector3& location, const char* text)
{
    drawer->draw3dText(gmtl::fromBullet(location), text);
}

void BulletDrawer::setDebugMode(int mode)
{
    // The mode is stored by the drawer alone, and getDebugMode asks it again each time.
    drawer->setDebugMode(mode);
}

int BulletDrawer::getDebugMode() const
{
    return drawer->getDebugMode();
}

} // namespace quorvis::dynamics_bullet
