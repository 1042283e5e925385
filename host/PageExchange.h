// Terrain pages between stations: the dig callback that exports changed pages on its export interval, and
// the per-frame drain that hands received pages to the page managers.
#pragma once

#include "dis/PduHandlerPlugin.h"
#include "platform/application/FrameUpdatePlugin.h"
#include "terrain/DigUpdateCallback.h"

#include <cstddef>
#include <set>

namespace quorvis
{
namespace host
{

/// The core's dig update callback: once the export interval has passed, every height page and every soil
/// page goes to exportData, which sends only those changed since they were last sent.
class PageExportCallback : public terrain::DigUpdateCallback
{
public:
    using terrain::DigUpdateCallback::DigUpdateCallback;

    void exportDynamicTerrainData() override;
    /// exportData for every page now, whatever the interval.
    void exportAllPages() const;
};

/// Asks the DIS endpoint to queue height and soil pages (register it before the receive thread starts) and
/// takes every queued PDU each frame on the main thread, so that no queue grows: pages go to the managers'
/// onHeightMapUpdate and onSoilAttributeMapUpdate, other PDUs are dropped.
class PageDrain : public application::plugin::FrameUpdatePlugin, public dis::plugin::PduHandlerPlugin
{
public:
    struct Counts
    {
        std::size_t heightPages = 0;
        std::size_t soilPages = 0;
        std::size_t others = 0;
    };

    const std::set<int>& getPduTypes() const override { return types; }
    void frameUpdate() override { drain(); }
    void postFrameUpdate() override {}

    /// Takes and applies what the endpoint queued since the last call.
    Counts drain();
    /// Everything applied or dropped so far.
    const Counts& getTotals() const { return totals; }

private:
    std::set<int> types{210, 211};
    Counts totals;
};

} // namespace host
} // namespace quorvis
