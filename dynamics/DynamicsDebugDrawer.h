// Receives the physics world's debug drawing.
#pragma once

#include "platform/gmtl/Vec.h"

namespace quorvis::dynamics
{

/// Given to DynamicsWorld::setDebugDrawer and called while debugDrawWorld runs; positions world-local,
/// colours red, green, blue in 0 to 1, debug modes the physics engine's debug-draw bits.
class DynamicsDebugDrawer
{
public:
    virtual ~DynamicsDebugDrawer() = default;
    virtual void drawLine(const gmtl::Vec3f& from, const gmtl::Vec3f& to, const gmtl::Vec3f& color) = 0;
    virtual void drawContactPoint(const gmtl::Vec3f& pointOnB, const gmtl::Vec3f& normalOnB, float distance,
                                  int lifeTime, const gmtl::Vec3f& color) = 0;
    virtual void reportErrorWarning(const char* text) = 0;
    virtual void draw3dText(const gmtl::Vec3f& location, const char* text) = 0;
    virtual void setDebugMode(int mode) = 0;
    /// Which items the engine draws.
    virtual int getDebugMode() = 0;
};

} // namespace quorvis::dynamics
