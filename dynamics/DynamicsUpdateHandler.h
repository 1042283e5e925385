// Called around each fixed physics substep.
#pragma once

namespace quorvis::dynamics
{

/// Given to DynamicsWorld::setDynamicsUpdateHandler; stays owned by its creator.
class DynamicsUpdateHandler
{
public:
    /// Before each substep of timeStep seconds.
    virtual void preTick(float timeStep) = 0;
    /// After each substep of timeStep seconds.
    virtual void postTick(float timeStep) = 0;

protected:
    ~DynamicsUpdateHandler() = default;
};

} // namespace quorvis::dynamics
