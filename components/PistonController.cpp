/*
 * Switches a joint on the parent agent between its own Y range, with a force on this agent's body,
 * and a lock at the place where it stands. Each step reads the input, scales it to a force and
 * then opens or locks the joint; limitsRead and holding carry the state between steps.
 */
#include "components/PistonController.h"

#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/Partners.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsD6Joint.h"
#include "logging/Logger.h"

#include <cmath>
#include <iostream>

QUORVIS_LOG_CATEGORY(pistonLog, "components");

namespace quorvis
{
namespace components
{

QUORVIS_DEFINE_COMPONENT_FIELDS(PistonController, agent::Component)

void PistonController::initAccessors(PistonController*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "pistonMotorName", &PistonController::pistonMotorName);
    agent::addField(*_accessors, "pistonPushAxisName", &PistonController::pistonPushAxisName);
    agent::addField(*_accessors, "pistonPullAxisName", &PistonController::pistonPullAxisName);
    agent::addField(*_accessors, "pistonPushTargetLinear", &PistonController::pistonPushTargetLinear);
    agent::addField(*_accessors, "pistonPullTargetLinear", &PistonController::pistonPullTargetLinear);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(PistonController);

float PistonController::readInput()
{
    agent::Input* in = input();
    if (in->isAxis(pistonPushAxisName))
        return in->getAxis(pistonPushAxisName);
    // Both buttons together cancel to 0, which counts as rest.
    return (in->isButtonPressed(pistonPushAxisName) ? 1.0f : 0.0f) +
           (in->isButtonPressed(pistonPullAxisName) ? -1.0f : 0.0f);
}

void PistonController::prePhysicsUpdate()
{
    agent::AgentNode* agent = getAgentNode();
    dynamics::DynamicsBody* body = findBody(agent);
    if (!body)
        return;
    const gmtl::Vec3f up = bodyAxis(*body, gmtl::Vec3f(0.0f, 1.0f, 0.0f));
    const float v = readInput();

    // A body was found, so agent is not null here; a null parent is caught inside findD6Joint().
    dynamics::DynamicsD6Joint* joint = findD6Joint(agent->getParent(), pistonMotorName);
    if (!joint)
        return;

    const float factor = v > 0.0f ? pistonPushTargetLinear : v < 0.0f ? pistonPullTargetLinear : 0.0f;
    // The input's sign only picks the factor, and the factor's own sign sets the direction: input
    // -0.5 with a pull factor of -2 gives -1.
    const float s = std::fabs(v) * factor;

    if (!limitsRead)
    {
        gmtl::Vec3f lower, upper;
        // Read before the first lock replaces them, since they are what reopens the joint later. X
        // and Z are held at 0.
        joint->getLinearLimit(lower, upper);
        lowerLinearLimit = gmtl::Vec3f(0.0f, lower[1], 0.0f);
        upperLinearLimit = gmtl::Vec3f(0.0f, upper[1], 0.0f);
        joint->setLinearCurrentDifference(holdPosition);
        limitsRead = true;
    }

    body->applyCentralForce(gmtl::Vec3f(up * s));

    if (std::fabs(s) >= 0.01f)
    {
        holding = false;
        std::cerr << "linearMotorForce" << std::endl;
        joint->setLinearLimit(lowerLinearLimit, upperLinearLimit);
        joint->activateBodies();
    }
    else if (!holding)
    {
        // Locking once per rest matters: taking the position anew in each step would let the
        // piston creep under load.
        holding = true;
        holdPosition = gmtl::Vec3f(0.0f, joint->getLinearCurrentDifference()[1], 0.0f);
        joint->setLinearLimit(holdPosition, holdPosition);
    }

    QUORVIS_LOG(pistonLog, LEVEL_DEBUG, "Piston Linear Motor Force : " << agent->getName() << " : " << s);
}

} // namespace components
} // namespace quorvis
