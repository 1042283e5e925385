/*
 * Appends commands and hands them over in bulk, both under one mutex.
 */
#include "plugin/vesk/VeskCommandQueue.h"

namespace quorvis
{
namespace plugin
{
namespace vesk
{

void VeskCommandQueue::push(VeskCommand command)
{
    std::lock_guard<std::mutex> lock(mutex);
    commands.push_back(std::move(command));
}

std::vector<VeskCommand> VeskCommandQueue::take()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<VeskCommand> taken;
    // Swapping with an empty vector empties the queue without copying commands, keeping the lock
    // short.
    taken.swap(commands);
    return taken;
}

} // namespace vesk
} // namespace plugin
} // namespace quorvis
