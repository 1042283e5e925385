// The process-wide lock around Collada loading.
#pragma once

namespace quorvis::dynamics_utils
{

/// One recursive lock for the whole process: loading takes it itself, and a caller may hold it around
/// a load (and more) on the same thread. The operations are static; an object of the class is a
/// stand-in for the lock, so std::lock_guard<ColladaMutex> and std::unique_lock work with it.
class ColladaMutex
{
public:
    static void lock();
    static void unlock();
    /// True when the lock was taken; false when another thread holds it.
    static bool try_lock();
};

} // namespace quorvis::dynamics_utils
