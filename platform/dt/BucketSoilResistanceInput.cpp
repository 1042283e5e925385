/*
 * Holds a bucket's poses at the start of a substep and now, and places the entrance centre in
 * terrain-local space by rotating its body-frame offset and then adding the current position.
 */
#include "platform/dt/BucketSoilResistanceInput.h"

#include "platform/gmtl/Xforms.h"

namespace quorvis
{
namespace dt
{

void BucketSoilResistanceInput::setStartPose(const gmtl::Vec3d& position, const gmtl::Quatd& rotation)
{
    startPosition = position;
    startRotation = rotation;
}

void BucketSoilResistanceInput::setCurrentPose(const gmtl::Vec3d& position, const gmtl::Quatd& rotation)
{
    currentPosition = position;
    currentRotation = rotation;
}

gmtl::Vec3d BucketSoilResistanceInput::getEntranceLocation() const
{
    return currentPosition + currentRotation * entranceCenter;
}

} // namespace dt
} // namespace quorvis
