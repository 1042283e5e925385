// The height-field body that can also take pages made of triangles.
#pragma once

#include "dynamics_bullet/BulletDynamicsHeightFieldBody.h"

namespace quorvis::dynamics_bullet
{

class BulletDynamicsTriMeshHeightFieldBody : public BulletDynamicsHeightFieldBody
{
public:
    using BulletDynamicsHeightFieldBody::addPage;
    using BulletDynamicsHeightFieldBody::BulletDynamicsHeightFieldBody;

    /// A triangle-mesh page; origin world-local, the height range unused. Null (logged) on unusable
    /// arguments.
    virtual dynamics::DynamicsCollisionShape* addPage(void* page, const gmtl::Vec3f& origin,
                                                      const gmtl::Vec2f& size, const gmtl::Vec2i& samples,
                                                      float* heights, float minHeight, float maxHeight);
};

} // namespace quorvis::dynamics_bullet
