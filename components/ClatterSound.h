// A clatter sound of a tracked vehicle: handed to the hull agent while it plays, so that agent or
// controller, whichever goes first, deletes it once.
#pragma once

#include "sound/SoundComponent.h"

#include <string>

namespace quorvis
{
namespace components
{

class TrackedVehicleController;

class ClatterSound : public sound::SoundComponent
{
public:
    ClatterSound(const std::string& filePath, TrackedVehicleController* owner);
    ~ClatterSound() override;

    // The controller is going: it no longer needs telling.
    void release() { owner = nullptr; }

private:
    TrackedVehicleController* owner;
};

} // namespace components
} // namespace quorvis
