/*
 * Turns throttle axes into forces on the rigid body of the component's agent, afresh in each
 * physics substep. initAccessors ties field names to the members that prePhysicsTick reads, so a
 * changed field acts from the next substep. The tick passes two gates, the enabling button and the
 * dead zone of the axes, before it looks up the body, works out its directions, sets damping and
 * friction and applies the forces.
 */
#include "components/VehicleController.h"

#include "agent/Input.h"
#include "components/Partners.h"
#include "dynamics/DynamicsBody.h"
#include "platform/gmtl/VecOps.h"

#include <cmath>

namespace quorvis
{
namespace components
{

QUORVIS_DEFINE_COMPONENT_FIELDS(VehicleController, agent::Component)

void VehicleController::initAccessors(VehicleController*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "angularDamping", &VehicleController::angularDamping);
    agent::addField(*_accessors, "linearDamping", &VehicleController::linearDamping);
    agent::addField(*_accessors, "impulseFactor", &VehicleController::impulseFactor);
    agent::addField(*_accessors, "impulseOffset", &VehicleController::impulseOffset);
    agent::addField(*_accessors, "jointThrottleFactor", &VehicleController::jointThrottleFactor);
    agent::addField(*_accessors, "jointVelocityFactor", &VehicleController::jointVelocityFactor);
    agent::addField(*_accessors, "boostImpulseFactor", &VehicleController::boostImpulseFactor);
    agent::addField(*_accessors, "bodyFriction", &VehicleController::bodyFriction);
    agent::addField(*_accessors, "buttonThatWillEnableIt", &VehicleController::buttonThatWillEnableIt);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(VehicleController);

dynamics::DynamicsBody* VehicleController::drivenBody()
{
    return findBody(getAgentNode());
}

void VehicleController::prePhysicsTick()
{
    agent::Input* in = input();
    if (!buttonThatWillEnableIt.empty() && !in->isButtonPressed(buttonThatWillEnableIt))
        return;

    const float left = in->getAxis("left_throttle");
    const float right = in->getAxis("right_throttle");
    const float lift = in->getAxis("lift_throttle");
    const float flip = in->getAxis("flip_throttle");
    // One axis beyond 0.01 lets the others through at their raw values: left 0.5 with right 0.005
    // still applies the tiny right force.
    if (std::fabs(left) <= 0.01f && std::fabs(right) <= 0.01f && std::fabs(lift) <= 0.01f &&
        std::fabs(flip) <= 0.01f)
        return;

    dynamics::DynamicsBody* body = drivenBody();
    if (!body)
        return;

    gmtl::Vec3f forward = bodyAxis(*body, gmtl::Vec3f(0.0f, 1.0f, 0.0f));
    // A zero vector cannot be normalised; it stays zero, and the two side forces vanish with it.
    if (gmtl::length(forward) > 0.0f)
        gmtl::normalize(forward);
    const gmtl::Vec3f leftSide = bodyAxis(*body, gmtl::Vec3f(-1.0f, 0.0f, 0.0f));
    const gmtl::Vec3f rightSide(-leftSide);
    const gmtl::Vec3f up = bodyAxis(*body, gmtl::Vec3f(0.0f, 0.0f, 1.0f));

    float f = impulseFactor;
    if (in->isButtonPressed("boost"))
        f *= boostImpulseFactor;

    body->setDamping(linearDamping, angularDamping);
    body->setFriction(bodyFriction);

    const gmtl::Vec3f centre(0.0f, 0.0f, 0.0f);
    body->applyForce(gmtl::Vec3f(up * (lift * f * 4.0f)), centre);
    body->applyForce(gmtl::Vec3f(up * (-flip * f * 4.0f)), centre);
    // With the default factor 10000, left at -0.5 gives 5000 forwards, or 15000 with boost. Right
    // at +0.5 then pushes equally hard backwards on the other side, so the vehicle turns on the
    // spot.
    body->applyForce(gmtl::Vec3f(forward * (-left * f)), gmtl::Vec3f(leftSide * impulseOffset));
    body->applyForce(gmtl::Vec3f(forward * (-right * f)), gmtl::Vec3f(rightSide * impulseOffset));
    // The body may have gone to sleep while the axes were at rest.
    body->activate();
}

} // namespace components
} // namespace quorvis
