// Whether water freezes at the scene's temperature.
#pragma once

namespace quorvis
{
namespace weather
{

class TemperatureController;

/// Answers from the air temperature, shifted by an offset in degrees Celsius that callers use to make
/// water colder (a negative offset) or warmer than the air.
class WaterController
{
public:
    /// Water freezes at or below this temperature.
    static constexpr float FREEZING_POINT = 0.0f;
    /// At or below this temperature water is frozen through, not just freezing at its surface.
    static constexpr float HARD_FROST = -5.0f;

    /// The controller reads the temperature that `temperature` holds; it must outlive this object.
    explicit WaterController(const TemperatureController& temperature) : temperature(temperature) {}

    /// Water at the air temperature plus `offset` is at or below its freezing point.
    bool isFreezing(float offset) const;
    /// Water at the air temperature plus `offset` is frozen through (at or below HARD_FROST).
    bool isFrozen(float offset) const;

private:
    const TemperatureController& temperature;
};

} // namespace weather
} // namespace quorvis
