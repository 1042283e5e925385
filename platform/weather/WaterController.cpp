/*
 * Adds the caller's offset to the current air temperature and compares inclusively: -4 with offset
 * -1 gives -5, which is already frozen.
 */
#include "platform/weather/WaterController.h"

#include "platform/weather/TemperatureController.h"

namespace quorvis
{
namespace weather
{

bool WaterController::isFreezing(float offset) const
{
    return temperature.getTemperature() + offset <= FREEZING_POINT;
}

bool WaterController::isFrozen(float offset) const
{
    return temperature.getTemperature() + offset <= HARD_FROST;
}

} // namespace weather
} // namespace quorvis
