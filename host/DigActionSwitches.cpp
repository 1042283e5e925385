/*
 * Sorts the switches by time, then walks them with an index that only moves forward, so each is
 * written once.
 */
#include "host/DigActionSwitches.h"

#include "logging/Logger.h"
#include "terrain/DigUpdateCallback.h"

#include <algorithm>

namespace quorvis
{
namespace host
{

QUORVIS_LOG_CATEGORY(switchLog, "host");

DigActionSwitches::DigActionSwitches(terrain::DigUpdateCallback& digging, DigActionSwitchList list)
    : digging(digging), switches(std::move(list))
{
    // Stable, so of switches with equal times the one given last is written last and stays in
    // force.
    std::stable_sort(switches.begin(), switches.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void DigActionSwitches::frameUpdate()
{
    if (!started)
    {
        clock.setStartTick();
        started = true;
    }
    const double now = clock.time_s();
    // A slow frame may pass several: at 1.3 s, switches for 1.0 and 1.2 are both written.
    for (; next < switches.size() && switches[next].first <= now; ++next)
    {
        digging.enable(terrain::DigUpdateCallback::ACTION(switches[next].second));
        QUORVIS_LOG(switchLog, LEVEL_INFO, "Dig action " << switches[next].second << " at " << now << " s");
    }
}

} // namespace host
} // namespace quorvis
