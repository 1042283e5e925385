/*
 * Runs a queue of page records through one worker thread. The caller fills the queue and starts
 * the thread; run then sends the oldest record through the subclass's sendPage, frees it and
 * pauses before the next. The queue has no lock, so it belongs to the caller until start and to
 * the thread from then until the join.
 */
#include "terrain/SendDynamicTerrainPagesThread.h"

#include "dis/DISInterface.h"
#include "logging/Logger.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace terrain
{

QUORVIS_LOG_CATEGORY(sendCategory, "terrain");

namespace
{
/// microSleep takes an unsigned count of microseconds: long pauses go in slices of at most this.
constexpr double MAX_SLEEP_SLICE = 1000.0;

// Does nothing for zero, negative or NaN. A pause of 2500 s becomes slices of 1000, 1000 and 500
// s; the largest is 1,000,000,000 microseconds, which fits a 32-bit unsigned.
void sleepSeconds(double seconds)
{
    while (seconds > 0.0)
    {
        const double slice = std::min(seconds, MAX_SLEEP_SLICE);
        OpenThreads::Thread::microSleep(static_cast<unsigned int>(slice * 1000000.0));
        seconds -= slice;
    }
}
} // namespace

SendDynamicTerrainPagesThread::~SendDynamicTerrainPagesThread()
{
    // Finds the thread already joined when a sender's destructor ran first. The records may only
    // be freed after this, as the thread uses the same queue.
    waitForEnd();
    for (Request& request : pageQueue)
        delete request.second;
}

void SendDynamicTerrainPagesThread::waitForEnd()
{
    if (isRunning())
        join();
}

void SendDynamicTerrainPagesThread::enqueue(const Request& request)
{
    pageQueue.push_back(request);
}

double SendDynamicTerrainPagesThread::pagePause()
{
    // Read again for every page, so a changed interval counts from the next pause on.
    const float seconds = dis::DISInterface::instance()->getSendPagesTimeout();
    if (std::isfinite(seconds) && seconds >= 0.0f)
        return seconds;
    QUORVIS_LOG(sendCategory, LEVEL_WARN, "Page send interval " << seconds << " is not a pause: 0 s used");
    return 0.0;
}

void SendDynamicTerrainPagesThread::run()
{
    sendPages();
    // Set after the pause that follows the last page, not right after the last send.
    finished = true;
}

void SendDynamicTerrainPagesThread::sendPages()
{
    while (!pageQueue.empty())
    {
        // The record stays at the front during the send, because sendPage passes on a pointer to
        // the identifier stored in it.
        sendPage(pageQueue.front());
        delete pageQueue.front().second;
        pageQueue.pop_front();
        sleepSeconds(pagePause());
    }
}

void SendHeightMapPagesThread::sendPage(const Request& request)
{
    // The cast is unchecked: only height records may be queued on this thread.
    const auto* page = static_cast<const dt::HeightMapPduData*>(request.second);
    dis::DISInterface::instance()->sendDigUpdate(
        page->numColumns, page->numRows, page->scale, page->southWestCorner, page->northWestVector,
        page->southEastVector, page->heights, &request.first, false, false);
}

void SendSoilAttributeMapPagesThread::sendPage(const Request& request)
{
    const auto* page = static_cast<const dt::SoilAttributeMapPduData*>(request.second);
    dis::DISInterface::instance()->sendSoilAttributeUpdate(
        page->numColumns, page->numRows, page->numAttributes, page->maxSegmentMass, page->maxSegmentLength,
        page->southWestCorner, page->northWestVector, page->southEastVector, page->numSegments,
        page->segmentLengths, page->attributeValues, page->attributeTypes, &request.first, false, false);
}

} // namespace terrain
} // namespace quorvis
