// Plug-in role: per-frame hooks called by the application core's frame driver.
#pragma once

#include <QtPlugin>

namespace quorvis
{
namespace application
{
namespace plugin
{

class FrameUpdatePlugin
{
public:
    virtual ~FrameUpdatePlugin() = default;
    // Once per frame on the main thread, before the root agent's frame events.
    virtual void frameUpdate() = 0;
    // Once per frame, after the scene's update traversal.
    virtual void postFrameUpdate() = 0;
};

} // namespace plugin
} // namespace application
} // namespace quorvis

Q_DECLARE_INTERFACE(quorvis::application::plugin::FrameUpdatePlugin,
                    "quorvis::application::plugin::FrameUpdatePlugin")
