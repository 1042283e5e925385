// Makes the agents that carry particle effects.
#pragma once

#include "agent/AgentFactory.h"
#include "platform/particle_effect/ParticleEffectComponent.h"
#include "platform/particle_effect/ParticleEffectConfig.h"

namespace quorvis
{
namespace particle_effect
{

/// Each agent is named after the effect and carries one ParticleEffectComponent named
/// "ParticleEffectComponent". The agent governs its own life: put it under a parent agent, which deletes
/// it once the effect is over (ParticleEffectComponent).
class ParticleEffectAgentFactory : public agent::AgentFactory
{
public:
    explicit ParticleEffectAgentFactory(const ParticleEffectConfig& config, Clock clock = nullptr);

    /// A new effect agent, owned by the caller until it is added to a parent.
    agent::AgentNode* createAgent() override;

private:
    ParticleEffectConfig config;
    Clock clock;
};

} // namespace particle_effect
} // namespace quorvis
