/*
 * Turns a turret and its cannon from player input and pushes the turret's body backwards for a
 * while after each shot. Initialization loads an optional effects model and gathers its muzzle
 * flash nodes under one transform in the scene. Before each physics update the fire button is
 * handled first, then the two joints get their target speeds, and last the recoil is either ended
 * or applied. The firing flag and its start time link a shot to the recoil of the following
 * frames.
 */
#include "components/TurretController.h"

#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "components/Partners.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsRevoluteJoint.h"
#include "platform/gmtl/OsgConvert.h"
#include "platform/pelm/PELMModelLoader.h"
#include "platform/timer/Timer.h"
#include "sound/SoundComponent.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace components
{

// The same names find the flash nodes in initialize() and start their sequences in fire(), so they
// must match the paths in the effects model.
const char* const TurretController::flashNames[2] = {"Land\\Body\\Turret\\Dof\\Cannon\\Dof\\Flash_Ref[0]",
                                                     "Land\\Body\\Turret\\Dof\\Cannon\\Dof\\Flash_Ref[1]"};

QUORVIS_DEFINE_COMPONENT_FIELDS(TurretController, agent::Component)

void TurretController::initAccessors(TurretController*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "axisName", &TurretController::axisName);
    agent::addField(*_accessors, "fireTimeLength", &TurretController::fireTimeLength);
    agent::addField(*_accessors, "pelmOpenflightFile", &TurretController::pelmOpenflightFile);
    agent::addField(*_accessors, "impulse", &TurretController::impulse);
    agent::addField(*_accessors, "impulseOffset", &TurretController::impulseOffset);
    agent::addField(*_accessors, "baseTurretAngularDamping", &TurretController::baseTurretAngularDamping);
    agent::addField(*_accessors, "turretTargetAngular", &TurretController::turretTargetAngular);
    agent::addField(*_accessors, "baseCannonAngularDamping", &TurretController::baseCannonAngularDamping);
    agent::addField(*_accessors, "cannonTargetAngular", &TurretController::cannonTargetAngular);
    agent::addField(*_accessors, "fireForce", &TurretController::fireForce);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(TurretController);

TurretController::TurretController() = default;

// Removal shrinks the parent list, so index 0 is taken until none is left. The member's own
// reference keeps the transform alive meanwhile.
TurretController::~TurretController()
{
    if (!flashTransform)
        return;
    while (flashTransform->getNumParents() > 0)
        flashTransform->getParent(0)->removeChild(flashTransform.get());
}

// A missing or unusable effects model is no failure: pelmInfo stays null, fire() then skips the
// flashes, and the turret still turns and recoils.
agent::Component* TurretController::initialize()
{
    if (!pelmOpenflightFile.empty())
    {
        pelm::PELMModelLoader loader;
        model = loader.loadModel(pelmOpenflightFile, true, true, nullptr, true, false);
        pelmInfo = model ? dynamic_cast<pelm::PELMInfo*>(model->getUserData()) : nullptr;
    }

    // A repeated call reuses the transform, so it is not added to the scene root twice.
    if (!flashTransform)
    {
        flashTransform = new osg::PositionAttitudeTransform;
        if (osg::ref_ptr<osg::Group> root = agent::AgentFactory::getSceneData())
            root->addChild(flashTransform.get());
    }
    if (pelmInfo)
        for (const char* name : flashNames)
            if (osg::Node* flash = pelmInfo->getExternalModel(name))
                flashTransform->addChild(flash);
    return this;
}

void TurretController::prePhysicsUpdate()
{
    agent::AgentNode* agent = getAgentNode();
    agent::AgentNode* parent = agent ? agent->getParent() : nullptr;
    dynamics::DynamicsBody* body = findBody(agent);
    if (!parent || !body)
        return;
    const gmtl::Vec3f forward = bodyAxis(*body, gmtl::Vec3f(0.0f, 1.0f, 0.0f));

    // Firing precedes the expiry test below, so a new shot renews the start time before it is
    // compared. With a fireTimeLength of 0 the flag is cleared again in the same frame and no
    // recoil is applied.
    if (input()->isButtonPressed("fire"))
        fire();
    turnTurret();
    moveCannon(parent);

    if (timer::Timer::instance()->getTimeInSeconds() - fireStartTime >= fireTimeLength)
        firing = false;
    // Applied anew each frame while firing, against the forward axis: a fireForce of 2 and an
    // impulse of 500 give -1000 along it.
    if (firing)
        body->applyForce(gmtl::Vec3f(forward * float(-fireForce * impulse)), gmtl::Vec3f(0.0f, 0.0f, 0.0f));
}

// Relies on prePhysicsUpdate() having checked the agent and its parent. A shot during a sound that
// still plays renews the recoil time without restarting the sound.
void TurretController::fire()
{
    agent::AgentNode* agent = getAgentNode();
    auto* sound = dynamic_cast<sound::SoundComponent*>(agent->getComponent("TurretFireSound"));
    if (sound && sound->getSound() && !sound->getSound()->isPlaying())
        sound->getSound()->play();

    firing = true;
    fireStartTime = timer::Timer::instance()->getTimeInSeconds();

    if (pelm::PELMInfo::pelmMuzzleFlashEnabled && pelmInfo)
    {
        // The flash sits at the turret's position but takes the cannon's rotation, so that it
        // follows the barrel's elevation; without a cannon agent the turret's rotation serves.
        agent::AgentNode* cannon = agent->getParent()->getChild("cannon");
        flashTransform->setPosition(gmtl::toOsg(agent->getWorldPosition()));
        flashTransform->setAttitude(gmtl::toOsg((cannon ? cannon : agent)->getWorldRotation()));
        for (const char* name : flashNames)
            pelmInfo->playSequence(name, "");
    }
}

// The damping is the smaller of the base value and the distance of the axis from full deflection:
// with a base of 0.5 it is 0.5 at axis 0, 0.2 at 0.8 and 0 at 1 or -1.
void TurretController::turnTurret()
{
    agent::AgentNode* agent = getAgentNode();
    const float a = input()->getAxis(axisName);
    dynamics::DynamicsRevoluteJoint* joint = findRevoluteJoint(agent->getParent(), "turretConstraint");
    if (!joint)
        return;
    // Damped at rest, free at full deflection.
    findBody(agent)->setDamping(0.0f, std::min(baseTurretAngularDamping, std::fabs(std::fabs(a) - 1.0f)));
    joint->setTargetAngularVelocity(a * turretTargetAngular);
    joint->activateBodies();
}

// The cannon is looked up as a child of the turret's parent, and its joint on that parent too; if
// either is absent nothing is moved.
void TurretController::moveCannon(agent::AgentNode* parent)
{
    agent::AgentNode* cannon = parent->getChild("cannon");
    if (!cannon)
        return;
    float c = 0.0f;
    if (input()->isButtonPressed("cannonUp"))
        c = -1.0f;
    // Tested second, so down wins when both buttons are pressed.
    if (input()->isButtonPressed("cannonDown"))
        c = 1.0f;
    dynamics::DynamicsRevoluteJoint* joint = findRevoluteJoint(parent, "cannonConstraint");
    if (!joint || c == 0.0f)
        return;
    if (dynamics::DynamicsBody* cannonBody = findBody(cannon))
        cannonBody->setDamping(0.0f, std::min(baseCannonAngularDamping, std::fabs(std::fabs(c) - 1.0f)));
    joint->setTargetAngularVelocity(c * cannonTargetAngular);
    joint->activateBodies();
}

} // namespace components
} // namespace quorvis
