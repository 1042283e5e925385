/*
 * Formats the stored temperature as display text.
 */
#include "platform/weather/TemperatureController.h"

#include <cstdio>

namespace quorvis
{
namespace weather
{

std::string TemperatureController::getTemperatureAsString() const
{
    char text[32];
    // The literal is split before C because C is a hex digit and would extend the \xB0 escape.
    std::snprintf(text, sizeof text,
                  "%.1f \xC2\xB0"
                  "C",
                  double(temperature));
    return text;
}

} // namespace weather
} // namespace quorvis
