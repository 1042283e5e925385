/*
 * Starts a writer thread after a frame once the interval has passed, and joins it at the next
 * frame's start or in the destructor. A non-null thread marks an outstanding run, so there is at
 * most one at a time.
 */
#include "host/DecalRuns.h"

#include "platform/dt/HeightMap.h"
#include "terrain/DigUpdateCallback.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"
#include "terrain/WriteHeightMapDecalsThread.h"
#include "utils/CoreConfiguration.h"

#include <algorithm>

namespace quorvis
{
namespace host
{

DecalRuns::DecalRuns(const terrain::DigUpdateCallback& digging, double intervalSeconds)
    : digging(digging), interval(intervalSeconds)
{
    timer.setStartTick();
}

DecalRuns::~DecalRuns()
{
    waitForRun();
}

void DecalRuns::waitForRun()
{
    if (!thread)
        return;
    if (thread->isRunning())
        thread->join();
    thread.reset();
}

void DecalRuns::frameUpdate()
{
    waitForRun();
}

void DecalRuns::postFrameUpdate()
{
    if (thread || timer.time_s() < interval || utility::CoreConfiguration::getDecalPath().empty())
        return;
    const terrain::DigUpdateCallback::ACTION action = digging.getAction();
    if (action == terrain::DigUpdateCallback::PUSH_DOWN || action == terrain::DigUpdateCallback::POUR)
        return;
    // Reset when a run starts, so the interval counts from start to start. A run held back by
    // digging leaves the timer alone and is due again after the next frame.
    timer.setStartTick();
    thread = std::make_unique<terrain::WriteHeightMapDecalsThread>();
    thread->copyDecalSet(changedPages(), runs++);
    thread->start();
}

std::set<dt::DynamicTerrainPageIndex> DecalRuns::changedPages()
{
    std::set<dt::DynamicTerrainPageIndex> pages;
    for (const auto& [index, page] :
         terrain::TerrainManager::instance()->getHeightMapManager()->getHeightMaps())
    {
        const std::vector<uint8_t>& flags = page->getPostFlags();
        // One post with a nonzero flag is enough to select the whole page.
        if (std::any_of(flags.begin(), flags.end(), [](uint8_t flag) { return flag != 0; }))
            pages.insert(index);
    }
    return pages;
}

} // namespace host
} // namespace quorvis
