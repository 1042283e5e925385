// Forwards Bullet's debug drawing to the application's drawer.
#pragma once

#include <LinearMath/btIDebugDraw.h>

namespace quorvis::dynamics
{
class DynamicsDebugDrawer;
}

namespace quorvis::dynamics_bullet
{

/// The drawer is not owned and must outlive the adapter.
class BulletDrawer : public btIDebugDraw
{
public:
    explicit BulletDrawer(dynamics::DynamicsDebugDrawer* drawer);

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    void drawContactPoint(const btVector3& pointOnB, const btVector3& normalOnB, btScalar distance,
                          int lifeTime, const btVector3& color) override;
    void reportErrorWarning(const char* text) override;
    void draw3dText(const btVector3& location, const char* text) override;
    void setDebugMode(int mode) override;
    int getDebugMode() const override;

private:
    dynamics::DynamicsDebugDrawer* drawer;
};

} // namespace quorvis::dynamics_bullet
