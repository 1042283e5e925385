// The air temperature of the scene.
#pragma once

#include <string>

namespace quorvis
{
namespace weather
{

/// Degrees Celsius; 20 until set.
class TemperatureController
{
public:
    float getTemperature() const { return temperature; }
    void setTemperature(float celsius) { temperature = celsius; }
    /// The temperature for display, one decimal and the unit: "20.0 °C" (UTF-8).
    std::string getTemperatureAsString() const;

private:
    float temperature = 20.0f;
};

} // namespace weather
} // namespace quorvis
