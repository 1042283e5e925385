/*
 * Ties a height-field page to the body that holds it: a range change or the page's destruction is
 * passed on to the owner while there is one.
 */
#include "dynamics_bullet/BulletDynamicsHeightFieldCollisionShape.h"

#include "dynamics_bullet/BulletDynamicsHeightFieldBody.h"
#include "dynamics_bullet/BulletHeightFieldShape.h"

namespace quorvis::dynamics_bullet
{

BulletDynamicsHeightFieldCollisionShape::BulletDynamicsHeightFieldCollisionShape(
    BulletHeightFieldShape* shape, double baseHeight)
    : BulletDynamicsCollisionShape(shape, dynamics::DynamicsShapeType::HEIGHT_FIELD_PAGE),
      baseHeight(baseHeight)
{
}

BulletDynamicsHeightFieldCollisionShape::~BulletDynamicsHeightFieldCollisionShape()
{
    // A page deleted before deletePage must not stay a child of the compound.
    if (owner)
        owner->deletePage(this);
}

BulletHeightFieldShape* BulletDynamicsHeightFieldCollisionShape::getHeightFieldShape() const
{
    return static_cast<BulletHeightFieldShape*>(getBulletCollisionShape());
}

void BulletDynamicsHeightFieldCollisionShape::setRange(float minHeight, float maxHeight)
{
    // The field changes first because its centre height follows the range. With base 5, a sample
    // of 12 and the centre moving from 20 to 30, the child moves from 25 to 35 and the sample
    // stays at 17.
    getHeightFieldShape()->setRange(minHeight, maxHeight);
    if (owner)
        owner->pageChanged(this, baseHeight + getHeightFieldShape()->getCentreHeight());
}

} // namespace quorvis::dynamics_bullet
