// Height-map decal runs between frames: every interval, while nothing digs, the pages that differ from the
// loaded terrain are written as decals on a thread of their own.
#pragma once

#include "platform/application/FrameUpdatePlugin.h"
#include "platform/dt/Types.h"

#include <osg/Timer>

#include <cstdint>
#include <memory>
#include <set>

namespace quorvis
{
namespace terrain
{
class DigUpdateCallback;
class WriteHeightMapDecalsThread;
} // namespace terrain

namespace host
{

/// The writer reads the pages without a lock: a run starts after a frame (postFrameUpdate) and the next
/// frame waits for it (frameUpdate) before anything can change a page. Runs only while a decal directory is
/// set. Main thread only.
class DecalRuns : public application::plugin::FrameUpdatePlugin
{
public:
    DecalRuns(const terrain::DigUpdateCallback& digging, double intervalSeconds);
    ~DecalRuns() override;

    void frameUpdate() override;
    void postFrameUpdate() override;

    /// Runs started so far; also the number of the next run's images.
    uint32_t getRunCount() const { return runs; }
    /// Pages of the height-map manager that differ from the loaded terrain.
    static std::set<dt::DynamicTerrainPageIndex> changedPages();

private:
    void waitForRun();

    const terrain::DigUpdateCallback& digging;
    double interval;
    osg::Timer timer;
    uint32_t runs = 0;
    std::unique_ptr<terrain::WriteHeightMapDecalsThread> thread;
};

} // namespace host
} // namespace quorvis
