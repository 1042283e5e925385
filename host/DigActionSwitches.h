// Timed writes of the dig callback's action by the host: at given seconds after the first frame the
// callback's action changes (pouring or digging under the cursor without a mouse button held).
#pragma once

#include "platform/application/FrameUpdatePlugin.h"

#include <osg/Timer>

#include <cstddef>
#include <utility>
#include <vector>

namespace quorvis
{
namespace terrain
{
class DigUpdateCallback;
}

namespace host
{

/// (seconds after the first frame, action 0 to 3), in any order.
using DigActionSwitchList = std::vector<std::pair<double, int>>;

/// Main thread only.
class DigActionSwitches : public application::plugin::FrameUpdatePlugin
{
public:
    DigActionSwitches(terrain::DigUpdateCallback& digging, DigActionSwitchList switches);

    /// Writes every switch that has come due, in time order.
    void frameUpdate() override;
    void postFrameUpdate() override {}

private:
    terrain::DigUpdateCallback& digging;
    DigActionSwitchList switches;
    std::size_t next = 0;
    bool started = false;
    osg::Timer clock;
};

} // namespace host
} // namespace quorvis
