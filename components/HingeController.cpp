/*
 * Integrates an input axis into a target angle and pins a revolute joint there. prePhysicsUpdate()
 * turns elapsed time, shaped input and soil load into a step, lets the buttons and a heavy lift
 * reduce it, and hands it to applyTarget(), which moves the target within the joint's original
 * limits. The target is kept here between steps and read from the joint just once, so sagging
 * under load does not shift it.
 */
#include "components/HingeController.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/Partners.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "logging/Logger.h"

#include <cmath>
#include <vector>

QUORVIS_LOG_CATEGORY(hingeLog, "components.hinge");

namespace quorvis
{
namespace components
{

QUORVIS_DEFINE_COMPONENT_FIELDS(HingeController, agent::Component)

void HingeController::initAccessors(HingeController*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "inputName", &HingeController::inputName);
    agent::addField(*_accessors, "motorName", &HingeController::motorName);
    agent::addField(*_accessors, "inputToForceFactor", &HingeController::inputToForceFactor);
    agent::addField(*_accessors, "inputFunctionExponent", &HingeController::inputFunctionExponent);
    agent::addField(*_accessors, "buttonThatWillDisableIt", &HingeController::buttonThatWillDisableIt);
    agent::addField(*_accessors, "buttonThatWillEnableIt", &HingeController::buttonThatWillEnableIt);
    agent::addField(*_accessors, "axisOfRotation", &HingeController::axisOfRotation);
    agent::addField(*_accessors, "maxVelocity", &HingeController::maxVelocity);
    agent::addField(*_accessors, "maxMotorForce", &HingeController::maxMotorForce);
    agent::addField(*_accessors, "biasFactor", &HingeController::biasFactor);
    agent::addField(*_accessors, "relaxationFactor", &HingeController::relaxationFactor);
    agent::addField(*_accessors, "limitSoftness", &HingeController::limitSoftness);
    agent::addField(*_accessors, "motorReductionMultiplier", &HingeController::motorReductionMultiplier);
    agent::addField(*_accessors, "liftReductionTriggerForce", &HingeController::liftReductionTriggerForce);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(HingeController);

agent::Component* HingeController::initialize()
{
    if (axisOfRotation == 1)
        rotationAxis = gmtl::Vec3f(0.0f, 1.0f, 0.0f);
    else if (axisOfRotation == 2)
        rotationAxis = gmtl::Vec3f(0.0f, 0.0f, 1.0f);

    // The joint may be missing here without harm. What is set now lasts until the first
    // applyTarget(), which sets its own three values.
    if (dynamics::DynamicsRevoluteJoint* joint = findRevoluteJoint(getAgentNode(), motorName))
    {
        joint->setBiasFactor(biasFactor);
        joint->setRelaxationFactor(relaxationFactor);
        joint->setAngularLimitSoftness(limitSoftness);
    }
    return this;
}

// An even exponent loses the sign, so it is put back: -0.5 with exponent 2 gives 0.25 and then
// -0.25. With exponent 3, pow already answers -0.125.
double HingeController::shapedInput(float a) const
{
    double f = std::pow(double(a), double(inputFunctionExponent));
    if (a < 0.0f && inputFunctionExponent % 2 == 0)
        f = -f;
    return f;
}

void HingeController::prePhysicsUpdate()
{
    agent::AgentNode* agent = getAgentNode();
    if (!agent)
        return;

    const float a = input()->getAxis(inputName);
    // Restarted before the joint is looked up, so time spent without a joint does not pile up into
    // one large step. For example, 0.02 s, shaped input 0.25, factor 2 and load 0.25 give 0.0075.
    const double dt = stopwatch.restart();
    double step = dt * shapedInput(a) * inputToForceFactor * (1.0 - load);
    const double bound = maxMotorForce;
    if (step > bound)
        step = bound;
    if (step < -bound)
        step = -bound;

    // An empty name switches its button off. The enabling button must be held down, and the
    // disabling one wins when both are.
    if (!buttonThatWillEnableIt.empty() && !input()->isButtonPressed(buttonThatWillEnableIt))
        step = 0.0;
    if (!buttonThatWillDisableIt.empty() && input()->isButtonPressed(buttonThatWillDisableIt))
        step = 0.0;

    dynamics::DynamicsRevoluteJoint* joint = findRevoluteJoint(agent, motorName);
    if (!joint)
        return;

    // A heavy lift (both bodies rising against a large joint force) moves more slowly.
    const gmtl::Vec3f force = joint->getAppliedForceOnBodyA();
    std::vector<gmtl::Vec3f> velocities;
    joint->getBodyVelocities(velocities);
    // The size test guards the two reads for a joint that reports fewer than two bodies.
    if (std::fabs(force[2]) > liftReductionTriggerForce && velocities.size() >= 2 &&
        velocities[0][2] > 0.0f && velocities[1][2] > 0.0f)
        step *= motorReductionMultiplier;

    applyTarget(*joint, step, a);
}

void HingeController::applyTarget(dynamics::DynamicsRevoluteJoint& joint, double step, float a)
{
    if (!limitsRead)
    {
        // The limits must be read before the first pinning below overwrites them; later the joint
        // would answer the pinned angle for both.
        joint.getAngularLimit(lowerLimit, upperLimit);
        target = joint.getAngularPosition();
        limitsRead = true;
    }

    joint.setBiasFactor(0.5f);
    joint.setAngularLimitSoftness(0.0f);
    joint.setRelaxationFactor(0.0f);

    if (std::fabs(a) > 0.01f)
    {
        target = float(target + step);
        // Limits that are equal or reversed leave the target unbounded.
        if (lowerLimit < upperLimit)
        {
            if (target < lowerLimit)
                target = lowerLimit;
            if (target > upperLimit)
                target = upperLimit;
        }
        joint.activateBodies();
    }
    // Done at rest as well, so the joint stays held at the last target.
    joint.setAngularLimit(target, target);

    QUORVIS_LOG(hingeLog, LEVEL_DEBUG,
                "Angular Motor Force : " << getAgentNode()->getName() << " : " << step);
}

} // namespace components
} // namespace quorvis
