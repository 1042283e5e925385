// Rain and fog.
#pragma once

namespace quorvis
{
namespace weather
{

/// Fog and precipitation shares are fractions from 0 (none) to 1 (densest), the rate in millimetres an
/// hour; all 0 until set. Setters clamp the fractions into 0..1 and the rate to at least 0.
class PrecipitationController
{
public:
    float getFogPercentage() const { return fog; }
    void setFogPercentage(float value) { fog = clampFraction(value); }
    float getPrecipitationRate() const { return rate; }
    void setPrecipitationRate(float millimetresPerHour)
    {
        rate = millimetresPerHour > 0.0f ? millimetresPerHour : 0.0f;
    }
    float getPrecipitationPercentage() const { return precipitation; }
    void setPrecipitationPercentage(float value) { precipitation = clampFraction(value); }

private:
    static float clampFraction(float value) { return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value; }

    float fog = 0.0f;
    float rate = 0.0f;
    float precipitation = 0.0f;
};

} // namespace weather
} // namespace quorvis
