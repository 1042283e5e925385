// The clump parameters of the terrain, as the terrain configuration gives them.
#pragma once

namespace quorvis
{
namespace terrain
{

/// A plain record; lengths in metres, times in seconds.
class TerrainDynamicsSettings
{
public:
    /// Clumps and the terrain's physics body are used at all.
    bool isEnabled() const { return enabled; }
    void setEnabled(bool value) { enabled = value; }
    /// Height a post must lose in one erosion step to throw a clump.
    float getPostDeltaToCreateClump() const { return postDeltaToCreateClump; }
    void setPostDeltaToCreateClump(float value) { postDeltaToCreateClump = value; }
    /// Base radius of a new clump.
    float getClumpRadius() const { return clumpRadius; }
    void setClumpRadius(float value) { clumpRadius = value; }
    float getClumpRestitution() const { return clumpRestitution; }
    void setClumpRestitution(float value) { clumpRestitution = value; }
    float getClumpFriction() const { return clumpFriction; }
    void setClumpFriction(float value) { clumpFriction = value; }
    /// Age at which a clump is removed; 2.0 s unless configured, the clump system's own time span.
    float getClumpTimespan() const { return clumpTimespan; }
    void setClumpTimespan(float value) { clumpTimespan = value; }
    /// Age at which a clump starts to shrink.
    float getClumpStartShrinkingTime() const { return clumpStartShrinkingTime; }
    void setClumpStartShrinkingTime(float value) { clumpStartShrinkingTime = value; }
    /// Factor applied to the radius on every update while a clump shrinks.
    float getClumpShrinkFactor() const { return clumpShrinkFactor; }
    void setClumpShrinkFactor(float value) { clumpShrinkFactor = value; }

private:
    bool enabled = false;
    float postDeltaToCreateClump = 0.015f;
    float clumpRadius = 0.06f;
    float clumpRestitution = 0.0f;
    float clumpFriction = 7.0f;
    float clumpTimespan = 2.0f;
    float clumpStartShrinkingTime = 0.5f;
    float clumpShrinkFactor = 0.9f;
};

} // namespace terrain
} // namespace quorvis
