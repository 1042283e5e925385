// The simplest drivable vehicle: throttle axes push the agent's rigid body with offset forces.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <string>

namespace quorvis
{
namespace dynamics
{
class DynamicsBody;
}

namespace components
{

// Registered as "VehicleController". Acts on PRE_PHYSICS_TICK, once per physics substep: the axes
// "left_throttle" and "right_throttle" push the body along its +Y (a negative axis drives forward) at
// "impulseOffset" to its left and right, "lift_throttle" and "flip_throttle" push it up and down through
// its centre at four times the force; "boost" multiplies every force by "boostImpulseFactor". With every
// axis at rest (within 0.01), or "buttonThatWillEnableIt" named and not held, the body is left untouched.
// The body driven is that of the component's agent at the time, never a remembered one.
class VehicleController : public agent::Component
{
public:
    VehicleController() = default;

    const char* getClassName() override { return "VehicleController"; }
    void prePhysicsTick() override;

    QUORVIS_COMPONENT_FIELDS(VehicleController);

protected:
    // The body of the agent's rigid-body component, or null.
    dynamics::DynamicsBody* drivenBody();

    float angularDamping = 0.8f;
    float linearDamping = 0.8f;
    float impulseFactor = 10000.0f;
    float impulseOffset = 2.3f;
    float jointThrottleFactor = 10.0f;
    float jointVelocityFactor = 5.0f;
    float boostImpulseFactor = 3.0f;
    float bodyFriction = 0.8f;
    std::string buttonThatWillEnableIt;
};

} // namespace components
} // namespace quorvis
