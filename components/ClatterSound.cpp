/*
 * Has the owning controller forget this sound when it is destroyed, unless release() has cut the
 * link before.
 */
#include "components/ClatterSound.h"

#include "components/TrackedVehicleController.h"

namespace quorvis
{
namespace components
{

ClatterSound::ClatterSound(const std::string& filePath, TrackedVehicleController* owner)
    : sound::SoundComponent(filePath, false, false), owner(owner)
{
}

ClatterSound::~ClatterSound()
{
    if (owner)
        owner->forgetSound(this);
}

} // namespace components
} // namespace quorvis
