// A joystick axis binding read from configuration: which controller and axis, its dead zone, the button
// that toggles it and the rate it drives.
#pragma once

namespace quorvis
{
namespace xml_parser
{

class ControllerAndAxis
{
public:
    ControllerAndAxis(int controllerId, int axisId, int deadZonePercentage, int toggleButtonId,
                      float degreesOrDistancePerSecond)
        : controllerId(controllerId), axisId(axisId), deadZonePercentage(deadZonePercentage),
          toggleButtonId(toggleButtonId), degreesOrDistancePerSecond(degreesOrDistancePerSecond)
    {
    }

    int getControllerId() const { return controllerId; }
    int getAxisId() const { return axisId; }
    int getDeadZonePercentage() const { return deadZonePercentage; }
    int getToggleButtonId() const { return toggleButtonId; }
    // Degrees per second for a turning axis, metres per second for a sliding one.
    float getDegreesOrDistancePerSecond() const { return degreesOrDistancePerSecond; }

private:
    int controllerId;
    int axisId;
    int deadZonePercentage;
    int toggleButtonId;
    float degreesOrDistancePerSecond;
};

} // namespace xml_parser
} // namespace quorvis
