// The process-wide weather: one controller for each of temperature, wind, precipitation and water.
#pragma once

#include "platform/weather/AirController.h"
#include "platform/weather/PrecipitationController.h"
#include "platform/weather/TemperatureController.h"
#include "platform/weather/WaterController.h"

namespace quorvis
{
namespace weather
{

/// Main thread only. The controllers live as long as the manager; the pointers never change.
class WeatherManager
{
public:
    /// Created on first use.
    static WeatherManager* instance();
    /// Destroys the manager; the next instance() starts from the defaults again.
    static void kill();

    TemperatureController* getTemperatureController() { return &temperature; }
    AirController* getAirController() { return &air; }
    PrecipitationController* getPrecipitationController() { return &precipitation; }
    WaterController* getWaterController() { return &water; }

private:
    WeatherManager() = default;

    TemperatureController temperature;
    AirController air;
    PrecipitationController precipitation;
    WaterController water{temperature};
};

} // namespace weather
} // namespace quorvis
