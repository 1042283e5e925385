// Base of objects that want to be found again from a physics body.
#pragma once

namespace quorvis::dynamics
{

/// Attached with DynamicsBody::setUserData (not owned by the body); callers get it back with a dynamic cast.
class DynamicsUserData
{
public:
    virtual ~DynamicsUserData() = default;
};

} // namespace quorvis::dynamics
