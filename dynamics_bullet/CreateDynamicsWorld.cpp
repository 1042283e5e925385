// The library's one export: found by name by the dynamics loader.
#include "dynamics_bullet/BulletDynamicsWorld.h"

#include <new>

extern "C" __attribute__((visibility("default"))) quorvis::dynamics::DynamicsWorld*
createDynamicsWorld(float x, float y, float z)
{
    return new (std::nothrow) quorvis::dynamics_bullet::BulletDynamicsWorld(gmtl::Vec3d(x, y, z));
}
