// What one particle effect looks like and how long it lasts.
#pragma once

#include <string>

namespace quorvis
{
namespace particle_effect
{

/// An effect named by its kind ("dust") and four effect parameters, set in this order:
/// size (radius of the cloud, metres), rate (particles emitted, as a multiple of the kind's base rate),
/// duration (seconds of emission) and opacity (0..1, of each particle at its birth).
/// Particles live particleLifetime seconds after they are emitted; the effect ends when the last one dies.
struct ParticleEffectConfig
{
    /// Empty name, size, rate, duration and opacity 1, particles living 1.5 s.
    ParticleEffectConfig() { setDefaults(); }

    /// Back to the defaults above; the name is kept.
    void setDefaults();
    void setEffectName(const std::string& name) { effectName = name; }
    void setSize(float metres) { size = metres; }
    void setRate(float multiple) { rate = multiple; }
    void setDuration(float seconds) { duration = seconds; }
    void setOpacity(float value) { opacity = value; }

    /// Seconds from the start of the effect until its last particle has died.
    double getLifetime() const;

    std::string effectName;
    float size = 1.0f;
    float rate = 1.0f;
    float duration = 1.0f;
    float opacity = 1.0f;
    float particleLifetime = 1.5f;
};

} // namespace particle_effect
} // namespace quorvis
