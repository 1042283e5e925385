/*
 * Holds the default figures and derives the lifetime: a particle emitted at the end of 1 s lives
 * 1.5 s more, giving 2.5. Negative times count as 0.
 */
#include "platform/particle_effect/ParticleEffectConfig.h"

#include <algorithm>

namespace quorvis
{
namespace particle_effect
{

void ParticleEffectConfig::setDefaults()
{
    size = 1.0f;
    rate = 1.0f;
    duration = 1.0f;
    opacity = 1.0f;
    particleLifetime = 1.5f;
}

double ParticleEffectConfig::getLifetime() const
{
    return double(std::max(duration, 0.0f)) + double(std::max(particleLifetime, 0.0f));
}

} // namespace particle_effect
} // namespace quorvis
