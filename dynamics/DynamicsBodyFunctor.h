// Receives the joints and bodies that DynamicsWorld::loadModel creates.
#pragma once

namespace quorvis::dynamics
{

class DynamicsBody;
class DynamicsJoint;

/// The receiver takes ownership of what it is handed. Every joint comes before any body.
struct DynamicsBodyFunctor
{
    virtual void handleJoint(DynamicsJoint* joint) = 0;
    virtual void handleBody(DynamicsBody* body) = 0;

protected:
    ~DynamicsBodyFunctor() = default;
};

} // namespace quorvis::dynamics
