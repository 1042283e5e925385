// Drives the linear Y axis of a six-degree-of-freedom joint: pushes while its input is active, locks at rest.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"
#include "platform/gmtl/Vec.h"

#include <string>

namespace quorvis
{
namespace components
{

// Registered as "PistonController". Acts on PRE_PHYSICS_UPDATE. The input is the axis
// "pistonPushAxisName" when that names an axis, else the push button (+1) plus the pull button (-1).
// While the input is active the joint ("pistonMotorName", a joint component on the parent agent holding a
// D6 joint) gets back its own linear Y limits and the agent's body is pushed along its Y axis by
// |input| x the push or pull factor; when the input rests the joint is locked, once, where it then stands.
// A missing agent, body, parent, joint component or D6 joint skips the step.
class PistonController : public agent::Component
{
public:
    PistonController() = default;

    const char* getClassName() override { return "PistonController"; }
    void prePhysicsUpdate() override;

    QUORVIS_COMPONENT_FIELDS(PistonController);

    bool isHolding() const { return holding; }
    const gmtl::Vec3f& getHoldPosition() const { return holdPosition; }

private:
    // The push or pull input, -1 to 1.
    float readInput();

    std::string pistonMotorName;
    std::string pistonPushAxisName;
    std::string pistonPullAxisName;
    float pistonPushTargetLinear = 1.5f;
    float pistonPullTargetLinear = 1.5f;
    gmtl::Vec3f lowerLinearLimit{0.0f, 0.0f, 0.0f};
    gmtl::Vec3f upperLinearLimit{0.0f, 0.0f, 0.0f};
    gmtl::Vec3f holdPosition{0.0f, 0.0f, 0.0f};
    bool limitsRead = false;
    bool holding = false;
};

} // namespace components
} // namespace quorvis
