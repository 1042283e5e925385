// The component that draws one particle effect at its agent and ends the agent when the effect is over.
#pragma once

#include "agent/Component.h"
#include "platform/particle_effect/ParticleEffectConfig.h"

#include <osg/Group>
#include <osg/ref_ptr>

#include <functional>

namespace osgParticle
{
class ModularEmitter;
class ParticleSystem;
} // namespace osgParticle

namespace quorvis
{
namespace particle_effect
{

/// Seconds on a steady clock; only differences of its readings are used.
using Clock = std::function<double()>;

/// The effect node hangs under the agent's transform, so particles rise from the agent's position. Its
/// state set carries the float uniforms "clayPercentage", "siltPercentage" and "sandPercentage" (0.2, 0.4,
/// 0.4 until set); particles take a colour mixed from them on every update. Once the effect's lifetime
/// has passed, an update marks the agent for removal: its parent deletes it, with this component, after
/// that delivery. Receives UPDATE only.
class ParticleEffectComponent : public agent::Component
{
public:
    /// The clock starts the effect at construction; null means osg::Timer's.
    explicit ParticleEffectComponent(const ParticleEffectConfig& config, Clock clock = nullptr);
    ~ParticleEffectComponent() override;

    const char* getClassName() override { return "ParticleEffectComponent"; }
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    osg::Node* getOsgNode() override { return effectNode.get(); }
    void update() override;

    /// The effect's node, whose state set holds the soil uniforms.
    virtual osg::ref_ptr<osg::Node> getEffectNode() { return effectNode; }

    const ParticleEffectConfig& getConfig() const { return config; }
    /// Seconds since the effect started.
    double getAge() const;
    bool isFinished() const { return getAge() > config.getLifetime(); }

private:
    void buildEffect();
    void applySoilColour();

    ParticleEffectConfig config;
    Clock clock;
    double start = 0.0;
    osg::ref_ptr<osg::Group> effectNode;
    osg::ref_ptr<osgParticle::ParticleSystem> particles;
    osg::ref_ptr<osgParticle::ModularEmitter> emitter;
};

} // namespace particle_effect
} // namespace quorvis
