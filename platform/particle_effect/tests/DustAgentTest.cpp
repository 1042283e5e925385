// A dust agent as the terrain raises one: under the root, found by its component, gone when it is over.
#include "agent/AgentNode.h"
#include "platform/particle_effect/ParticleEffectAgentFactory.h"

#include <osg/Uniform>
#include <osgParticle/ModularEmitter>

#include <gtest/gtest.h>

#include <memory>

namespace quorvis
{
namespace particle_effect
{
namespace
{

ParticleEffectConfig dust(float size, float rate, float duration, float opacity)
{
    ParticleEffectConfig config;
    config.setEffectName("dust");
    // Has to come before the setters, as it would overwrite their values; the name survives it.
    config.setDefaults();
    config.setSize(size);
    config.setRate(rate);
    config.setDuration(duration);
    config.setOpacity(opacity);
    return config;
}

TEST(DustAgentTest, CarriesTheSoilUniformsAndFreesItselfWhenOver)
{
    // The factory's clock reads this variable by reference, so the test moves time by changing it.
    // It is declared before root so that it outlives the agents.
    double now = 100.0;
    auto root = std::make_unique<agent::AgentNode>("root");
    ParticleEffectAgentFactory factory(dust(2.25f, 1.0f, 0.5f, 1.0f), [&now] { return now; });
    agent::AgentNode* effect = factory.createAgent();
    EXPECT_EQ(effect->getName(), "dust");
    root->addChild(effect);

    auto* component = dynamic_cast<ParticleEffectComponent*>(effect->getComponent("ParticleEffectComponent"));
    ASSERT_NE(component, nullptr);
    // Holds its own reference, so the node can still be examined after the component has been
    // deleted.
    osg::ref_ptr<osg::Node> node = component->getEffectNode();
    ASSERT_TRUE(node.valid());
    EXPECT_TRUE(effect->getOsgTransform()->containsNode(node.get()));
    for (const char* name : {"clayPercentage", "siltPercentage", "sandPercentage"})
    {
        osg::Uniform* uniform = node->getStateSet()->getUniform(name);
        ASSERT_NE(uniform, nullptr) << name;
        // set() returns false when the uniform has another type, which makes this a type check.
        EXPECT_TRUE(uniform->set(0.5f)) << name << " is a float uniform";
    }
    EXPECT_DOUBLE_EQ(component->getConfig().getLifetime(), 0.5 + 1.5);

    // Alive until its last particle has died, then its parent deletes it (ASan checks the rest).
    now += 1.9;
    // Age 1.9 against a lifetime of 2.0: the agent must stay.
    root->sendEvent(agent::AgentEvent::UPDATE);
    ASSERT_EQ(root->getChildren().size(), 1u);
    now += 0.2;
    // Age 2.1: the update marks the agent and the root deletes it in the same delivery, so effect
    // and component must not be used after this.
    root->sendEvent(agent::AgentEvent::UPDATE);
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_EQ(agent::AgentNode::getAgentNode("dust"), nullptr);
    // The deleted agent's transform has let go of the node; only the reference held here remains.
    EXPECT_EQ(node->getNumParents(), 0u);
}

TEST(DustAgentTest, ParametersShapeTheEmission)
{
    double now = 0.0;
    ParticleEffectAgentFactory factory(dust(4.375f, 2.0f, 1.25f, 0.5f), [&now] { return now; });
    std::unique_ptr<agent::AgentNode> effect(factory.createAgent());
    auto* component = static_cast<ParticleEffectComponent*>(effect->getComponent("ParticleEffectComponent"));
    auto* group = component->getEffectNode()->asGroup();
    ASSERT_NE(group, nullptr);
    // buildEffect() adds the emitter as the first child; changing that order breaks this lookup.
    auto* emitter = dynamic_cast<osgParticle::ModularEmitter*>(group->getChild(0));
    ASSERT_NE(emitter, nullptr);
    EXPECT_FALSE(emitter->isEndless());
    EXPECT_DOUBLE_EQ(emitter->getLifeTime(), 1.25);
    const osgParticle::Particle& particle = emitter->getParticleSystem()->getDefaultParticleTemplate();
    // 0.8 * 4.375 = 3.5, the size a particle reaches at its death.
    EXPECT_FLOAT_EQ(particle.getSizeRange().maximum, 0.8f * 4.375f);
    EXPECT_FLOAT_EQ(particle.getAlphaRange().minimum, 0.5f);

    // Without a parent nothing deletes it; the owner does.
    now = 10.0;
    // Age 10 is past 1.25 + 1.5 = 2.75. The agent is marked but still exists, so the checks below
    // may read it.
    effect->sendEvent(agent::AgentEvent::UPDATE);
    EXPECT_TRUE(component->isFinished());
    EXPECT_TRUE(effect->getMarkedForRemoval());
}

} // namespace
} // namespace particle_effect
} // namespace quorvis
