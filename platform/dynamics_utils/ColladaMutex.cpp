/*
 * Forwards to one recursive mutex shared by the process; each lock needs its own unlock on the
 * same thread.
 */
#include "platform/dynamics_utils/ColladaMutex.h"

#include <mutex>

namespace quorvis::dynamics_utils
{

namespace
{
std::recursive_mutex& colladaMutex()
{
    // Made on first use, so static initialisers elsewhere can already lock it.
    static std::recursive_mutex mutex;
    return mutex;
}
} // namespace

void ColladaMutex::lock()
{
    colladaMutex().lock();
}

void ColladaMutex::unlock()
{
    colladaMutex().unlock();
}

} // namespace quorvis::dynamics_utils
