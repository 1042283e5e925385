/*
 * Holds the single manager in a function-local pointer that instance() fills on demand and kill()
 * empties; manager and controller pointers fetched earlier dangle after kill().
 */
#include "platform/weather/WeatherManager.h"

#include <memory>

namespace quorvis
{
namespace weather
{

namespace
{
std::unique_ptr<WeatherManager>& theManager()
{
    static std::unique_ptr<WeatherManager> manager;
    return manager;
}
} // namespace

WeatherManager* WeatherManager::instance()
{
    std::unique_ptr<WeatherManager>& manager = theManager();
    // A plain new, since std::make_unique cannot reach the private constructor.
    if (!manager)
        manager.reset(new WeatherManager());
    return manager.get();
}

void WeatherManager::kill()
{
    theManager().reset();
}

} // namespace weather
} // namespace quorvis
