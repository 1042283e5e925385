// Bullet's height field over the caller's heights, whose height range can change afterwards.
#pragma once

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

namespace quorvis::dynamics_bullet
{

/// Z up, float heights read in place (they must outlive the shape).
class BulletHeightFieldShape : public btHeightfieldTerrainShape
{
public:
    BulletHeightFieldShape(int width, int length, const float* heights, float minHeight, float maxHeight);

    /// New minimum and maximum height. The bounding box and the centre Bullet places the field around follow,
    /// so the owner must move the shape by the change of getCentreHeight() to keep the samples in place.
    virtual void setRange(float minHeight, float maxHeight);

    /// The height Bullet centres the field on: the middle of its range.
    float getCentreHeight() const { return m_localOrigin.z(); }
};

} // namespace quorvis::dynamics_bullet
