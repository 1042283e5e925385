// Remote commands handed from the XML-RPC server thread to the main thread, which carries them out in the
// plug-in's frame hook, so that inputs, the view, the scene and the core change only between frames.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace quorvis
{
namespace plugin
{
namespace vesk
{

struct VeskCommand
{
    enum class Kind
    {
        Pause,
        Resume,
        Stop,
        DisplayMessage
    };
    Kind kind;
    std::string text; // DisplayMessage's text
};

// Any thread.
class VeskCommandQueue
{
public:
    void push(VeskCommand command);
    // The commands queued so far, oldest first; the queue is empty afterwards.
    std::vector<VeskCommand> take();

private:
    std::mutex mutex;
    std::vector<VeskCommand> commands;
};

} // namespace vesk
} // namespace plugin
} // namespace quorvis
