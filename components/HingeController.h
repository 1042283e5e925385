// Drives a revolute joint by position: an input axis moves a target angle at which both limits are pinned.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"
#include "platform/gmtl/Vec.h"
#include "utils/Stopwatch.h"

#include <string>

namespace quorvis
{
namespace dynamics
{
class DynamicsRevoluteJoint;
}

namespace components
{

// Registered as "HingeController". Acts on PRE_PHYSICS_UPDATE: each frame the target angle moves by
// (seconds since the previous step) x (input shaped by the exponent, keeping its sign) x
// "inputToForceFactor" x (1 - load), at most "maxMotorForce" either way, and the joint ("motorName", a
// joint component on the same agent) is held there. The joint's limits and angle are read on the first
// step, which also starts the clock (so a slow load does not make the first step jump). A missing agent,
// joint component or revolute joint skips the step.
class HingeController : public agent::Component
{
public:
    HingeController() = default;

    const char* getClassName() override { return "HingeController"; }
    // Sets rotationAxis from "axisOfRotation" and gives the joint the configured bias, relaxation and
    // limit softness; answers this.
    agent::Component* initialize() override;
    void prePhysicsUpdate() override;

    QUORVIS_COMPONENT_FIELDS(HingeController);

    // The soil load (0 to 1) that reduces the next steps; written by the digging component every frame.
    void setLoad(float newLoad) { load = newLoad; }
    float getLoad() const { return load; }
    // The angle (radians) the joint is held at; meaningful once the first step has read the joint.
    float getTarget() const { return target; }
    bool getLimitsRead() const { return limitsRead; }
    const gmtl::Vec3f& getRotationAxis() const { return rotationAxis; }

private:
    // Input a shaped by the exponent, with the sign of a.
    double shapedInput(float a) const;
    void applyTarget(dynamics::DynamicsRevoluteJoint& joint, double step, float a);

    float load = 0.0f;
    float target = 0.0f;
    float lowerLimit = 0.0f;
    float upperLimit = 0.0f;
    bool limitsRead = false;
    std::string inputName;
    std::string motorName;
    float inputToForceFactor = 1.0f;
    int inputFunctionExponent = 1;
    std::string buttonThatWillDisableIt;
    std::string buttonThatWillEnableIt;
    int axisOfRotation = 0;
    gmtl::Vec3f rotationAxis{1.0f, 0.0f, 0.0f};
    float maxVelocity = 1.0f;
    float maxMotorForce = 1.0f;
    float biasFactor = 0.0f;
    float relaxationFactor = 0.0f;
    float limitSoftness = 0.0f;
    float motorReductionMultiplier = 1.0f;
    float liftReductionTriggerForce = 20000.0f;
    // Not started until the first step, whose restart answers 0.
    utility::Stopwatch stopwatch;
};

} // namespace components
} // namespace quorvis
