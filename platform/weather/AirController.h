// The wind over the scene.
#pragma once

namespace quorvis
{
namespace weather
{

/// Horizontal and vertical wind speed in m/s and the direction the wind blows from, in degrees clockwise
/// from north; all 0 (calm) until set.
class AirController
{
public:
    void getWind(float& horizontalSpeed, float& verticalSpeed, float& direction) const
    {
        horizontalSpeed = horizontal;
        verticalSpeed = vertical;
        direction = from;
    }
    void setWind(float horizontalSpeed, float verticalSpeed, float direction)
    {
        horizontal = horizontalSpeed;
        vertical = verticalSpeed;
        from = direction;
    }

private:
    float horizontal = 0.0f;
    float vertical = 0.0f;
    float from = 0.0f;
};

} // namespace weather
} // namespace quorvis
