// The one process-wide lock that loading Collada models takes.
#pragma once

namespace quorvis::dynamics_utils
{

/// Recursive, so that a caller holding it may load models that take it again.
class ColladaMutex
{
public:
    static void lock();
    static void unlock();
};

} // namespace quorvis::dynamics_utils
