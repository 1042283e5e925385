// Creates default-constructed objects of one registered class.
#pragma once

namespace quorvis
{
namespace agent
{

class SimObject;

class SimObjectFactory
{
public:
    // A new object, owned by the caller.
    virtual SimObject* create() = 0;

protected:
    // Factories are static objects of the defining library and are never deleted through this base.
    ~SimObjectFactory() = default;
};

} // namespace agent
} // namespace quorvis
