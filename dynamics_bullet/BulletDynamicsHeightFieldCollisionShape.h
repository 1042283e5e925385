// A height-field page of a height-field body.
#pragma once

#include "dynamics_bullet/BulletDynamicsCollisionShape.h"

namespace quorvis::dynamics_bullet
{

class BulletDynamicsHeightFieldBody;
class BulletHeightFieldShape;

/// Owned by whoever called addPage; setRange changes the page's height range in place.
class BulletDynamicsHeightFieldCollisionShape : public BulletDynamicsCollisionShape
{
public:
    /// baseHeight is the world-local height of the page's zero.
    BulletDynamicsHeightFieldCollisionShape(BulletHeightFieldShape* shape, double baseHeight);
    ~BulletDynamicsHeightFieldCollisionShape() override;

    void setRange(float minHeight, float maxHeight) override;

    BulletHeightFieldShape* getHeightFieldShape() const;
    double getBaseHeight() const { return baseHeight; }
    /// The body the page belongs to, null once deleted from it.
    void setOwner(BulletDynamicsHeightFieldBody* body) { owner = body; }

private:
    double baseHeight;
    BulletDynamicsHeightFieldBody* owner = nullptr;
};

} // namespace quorvis::dynamics_bullet
