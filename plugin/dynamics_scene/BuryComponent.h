// Lets a rigid body sink into the terrain: deep terrain contacts are dropped and the body is made heavy,
// damped and weightless while it is partially submerged or below the ground.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{

// Works per physics substep: PRE_PHYSICS_TICK clears the contact flag, the substep's contacts may set it,
// POST_PHYSICS_TICK acts on it. Messages go to "dynamics.burycomponent".
class BuryComponent : public agent::Component
{
public:
    QUORVIS_COMPONENT_FIELDS(BuryComponent);

    const char* getClassName() override { return "BuryComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    void prePhysicsTick() override;
    void postPhysicsTick() override;
    // A contact with a terrain body deeper than the threshold is dropped and counts as seen, whichever side
    // of the pair the terrain is on.
    void onCollision(agent::CollisionData& collision) override;

    bool isBuried() const { return buried; }

private:
    bool exceedsBuryThreshold(const agent::CollisionData& collision) const;
    void checkTerrain();
    // Above the ground under the agent's position; with no ground there it counts as above.
    bool isAboveTerrain();
    void bury();
    void unbury();

    bool partiallySubmerged = false;
    float savedMass = 0.0f;
    float buriedAtDistanceThreshold = -0.1f;
    bool contactSeen = false;
    bool underTerrain = false;
    bool buried = false;
};

} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
