/*
 * Lets the base factory make the agent and adds a ParticleEffectComponent to it. The component
 * reads the clock in its constructor, so the effect ages from createAgent() on, not from when the
 * agent gets a parent.
 */
#include "platform/particle_effect/ParticleEffectAgentFactory.h"

#include "agent/AgentNode.h"

namespace quorvis
{
namespace particle_effect
{

ParticleEffectAgentFactory::ParticleEffectAgentFactory(const ParticleEffectConfig& config, Clock clock)
    : agent::AgentFactory("ParticleEffectAgentFactory", config.effectName), config(config),
      clock(std::move(clock))
{
}

agent::AgentNode* ParticleEffectAgentFactory::createAgent()
{
    agent::AgentNode* agent = agent::AgentFactory::createAgent();
    auto* component = new ParticleEffectComponent(config, clock);
    component->setName("ParticleEffectComponent");
    agent->addComponent(component);
    return agent;
}

} // namespace particle_effect
} // namespace quorvis
