// Works a vehicle's turret: turns it from an axis, raises and lowers the cannon, fires with sound, recoil and
// muzzle flashes.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

#include <osg/Node>
#include <osg/PositionAttitudeTransform>
#include <osg/ref_ptr>

#include <string>

namespace quorvis
{
namespace pelm
{
class PELMInfo;
}

namespace components
{

// Registered as "TurretController"; sits on the turret agent, whose parent holds the joint components
// "turretConstraint" and "cannonConstraint" and the child agent "cannon". Acts on PRE_PHYSICS_UPDATE:
// - the axis "axisName" (a in -1..1) drives the turret hinge's motor at a x "turretTargetAngular"
//   (rad/s), with the turret's angular damping min("baseTurretAngularDamping", ||a| - 1|);
// - "cannonUp" drives the cannon hinge at -"cannonTargetAngular", "cannonDown" at +, "cannonDown" winning;
// - every frame "fire" is held, the sound component "TurretFireSound" is started unless it is playing,
//   the muzzle flashes are played (when shown) and the recoil, fireForce x impulse newtons backwards on
//   the turret body, lasts until "fireTimeLength" seconds of the frame timer after that frame.
// The motors' strength is the joints' own (from the vehicle's model). A turret agent without a body or a
// parent is skipped; a missing joint, cannon or sound skips only its own part.
class TurretController : public agent::Component
{
public:
    TurretController();
    // Takes the flash transform out of the scene.
    ~TurretController() override;

    const char* getClassName() override { return "TurretController"; }
    // Loads "pelmOpenflightFile" for its muzzle flashes (nothing is loaded when it is empty) and hangs the
    // flash transform under the scene root (agent::AgentFactory::getSceneData, the application's);
    // answers this.
    agent::Component* initialize() override;
    void prePhysicsUpdate() override;

    QUORVIS_COMPONENT_FIELDS(TurretController);

    // The transform that carries the muzzle flashes; null before initialize.
    osg::PositionAttitudeTransform* getFlashTransform() { return flashTransform.get(); }
    bool isFiring() const { return firing; }

    // The two flash parts of the model, under the loader's names.
    static const char* const flashNames[2];

private:
    void fire();
    void turnTurret();
    void moveCannon(agent::AgentNode* parent);

    std::string axisName = "turret_rotate";
    double fireTimeLength = 0.1;
    std::string pelmOpenflightFile;
    double impulse = 10000.0;
    double impulseOffset = 2.3;
    float baseTurretAngularDamping = 0.98f;
    float turretTargetAngular = 35.0f;
    float baseCannonAngularDamping = 1.0f;
    float cannonTargetAngular = 0.5f;
    double fireForce = 4.0;

    osg::ref_ptr<osg::Node> model;
    osg::ref_ptr<pelm::PELMInfo> pelmInfo;
    osg::ref_ptr<osg::PositionAttitudeTransform> flashTransform;
    bool firing = false;
    double fireStartTime = 0.0;
};

} // namespace components
} // namespace quorvis
