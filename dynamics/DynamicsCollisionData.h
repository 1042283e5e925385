// The contacts of one colliding pair, handed to a collision handler.
#pragma once

namespace quorvis::dynamics
{

class DynamicsContactPoint;

/// Lives only during the call that hands it out: handlers must not keep references to it or its points.
class DynamicsCollisionData
{
public:
    virtual int getNumContactPoints() const = 0;
    /// index must be below getNumContactPoints().
    virtual DynamicsContactPoint& getContactPoint(int index) = 0;
    virtual const DynamicsContactPoint& getContactPoint(int index) const = 0;
    /// Puts every contact of the pair out of the solver's reach for the step that follows.
    virtual void ignore() = 0;
    /// Puts one contact out of the solver's reach for the step that follows.
    virtual void ignore(int index) = 0;

protected:
    ~DynamicsCollisionData() = default;
};

} // namespace quorvis::dynamics
