/*
 * Builds the osgParticle nodes of one effect and ends its agent when time is up. The constructor
 * notes the start time and builds the nodes; update() then mixes the soil uniforms into a colour
 * and marks the agent once the age exceeds the lifetime. Emitter, program, updater and geode all
 * share one particle system. Colour goes into that system's default particle template, so a change
 * shows on particles born afterwards, while living ones keep theirs.
 */
#include "platform/particle_effect/ParticleEffectComponent.h"

#include "agent/AgentNode.h"

#include <osg/Geode>
#include <osg/Timer>
#include <osg/Uniform>
#include <osgParticle/AccelOperator>
#include <osgParticle/ModularEmitter>
#include <osgParticle/ModularProgram>
#include <osgParticle/ParticleSystem>
#include <osgParticle/ParticleSystemUpdater>
#include <osgParticle/RadialShooter>
#include <osgParticle/RandomRateCounter>
#include <osgParticle/SectorPlacer>

#include <algorithm>

namespace quorvis
{
namespace particle_effect
{

namespace
{
// Particles a second at rate 1, and the drift of dust: slightly up, slowed by the air.
constexpr float BASE_RATE = 60.0f;
// Upper limit of the launch speed; the lower one is a fifth of it, 0.12.
constexpr float RISE_SPEED = 0.6f;

// Colours of dry clay, silt and sand dust.
const osg::Vec3 CLAY_COLOUR(0.55f, 0.36f, 0.24f);
const osg::Vec3 SILT_COLOUR(0.58f, 0.55f, 0.50f);
const osg::Vec3 SAND_COLOUR(0.80f, 0.70f, 0.50f);

// A uniform that is missing or does not hold a float leaves the value at 0.
float uniformValue(const osg::StateSet* state, const char* name)
{
    float value = 0.0f;
    if (const osg::Uniform* uniform = state->getUniform(name))
        uniform->get(value);
    return value;
}
} // namespace

ParticleEffectComponent::ParticleEffectComponent(const ParticleEffectConfig& config, Clock clock)
    : config(config), clock(clock ? std::move(clock) : Clock([] { return osg::Timer::instance()->time_s(); }))
{
    // this-> is needed: the parameter of the same name hides the member and may be null or already
    // moved from.
    start = this->clock();
    buildEffect();
}

ParticleEffectComponent::~ParticleEffectComponent() = default;

bool ParticleEffectComponent::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::UPDATE);
    return true;
}

double ParticleEffectComponent::getAge() const
{
    return clock() - start;
}

void ParticleEffectComponent::update()
{
    applySoilColour();
    // At an age of exactly the lifetime the agent stays. A component without an agent has nothing
    // to mark.
    if (isFinished() && getAgentNode())
        getAgentNode()->markForRemoval();
}

void ParticleEffectComponent::buildEffect()
{
    const float size = std::max(config.size, 0.01f);
    const float opacity = std::clamp(config.opacity, 0.0f, 1.0f);

    particles = new osgParticle::ParticleSystem;
    // The flags turn off emissive blending and lighting, so the dust shows the mixed colours as
    // they are.
    particles->setDefaultAttributes("", false, false);
    osgParticle::Particle& particle = particles->getDefaultParticleTemplate();
    particle.setLifeTime(std::max(config.particleLifetime, 0.0f));
    // Ranges run from birth to death: at size 2 a particle grows from 0.4 to 1.6 while its alpha
    // falls to 0.
    particle.setSizeRange(osgParticle::rangef(0.2f * size, 0.8f * size));
    particle.setAlphaRange(osgParticle::rangef(opacity, 0.0f));
    particle.setRadius(0.1f * size);
    particle.setMass(0.01f);

    emitter = new osgParticle::ModularEmitter;
    emitter->setParticleSystem(particles.get());
    // Emitted where the agent stands: the particle system draws under the same transform.
    emitter->setReferenceFrame(osgParticle::ParticleProcessor::ABSOLUTE_RF);
    // The emitter's lifetime counts only when it is not endless.
    emitter->setEndless(false);
    emitter->setLifeTime(std::max(config.duration, 0.0f));
    auto* counter = new osgParticle::RandomRateCounter;
    const float rate = BASE_RATE * std::max(config.rate, 0.0f);
    // At rate 1 this gives 30 to 60 particles a second.
    counter->setRateRange(0.5f * rate, rate);
    emitter->setCounter(counter);
    auto* placer = new osgParticle::SectorPlacer;
    placer->setRadiusRange(0.0f, size);
    emitter->setPlacer(placer);
    auto* shooter = new osgParticle::RadialShooter;
    // Theta is measured from the z axis, so particles leave within 45° of straight up.
    shooter->setThetaRange(0.0f, osg::PI_4);
    shooter->setInitialSpeedRange(0.2f * RISE_SPEED, RISE_SPEED);
    emitter->setShooter(shooter);

    auto* program = new osgParticle::ModularProgram;
    program->setParticleSystem(particles.get());
    program->setReferenceFrame(osgParticle::ParticleProcessor::ABSOLUTE_RF);
    auto* settle = new osgParticle::AccelOperator;
    // A particle launched straight up at 0.6 would turn after 2 s, one at 0.12 after 0.4 s.
    settle->setAcceleration(osg::Vec3(0.0f, 0.0f, -0.3f));
    program->addOperator(settle);

    auto* geode = new osg::Geode;
    geode->addDrawable(particles.get());
    auto* updater = new osgParticle::ParticleSystemUpdater;
    updater->addParticleSystem(particles.get());

    effectNode = new osg::Group;
    effectNode->setName(config.effectName);
    effectNode->addChild(emitter.get());
    effectNode->addChild(program);
    effectNode->addChild(geode);
    effectNode->addChild(updater);
    osg::StateSet* state = effectNode->getOrCreateStateSet();
    state->addUniform(new osg::Uniform("clayPercentage", 0.2f));
    state->addUniform(new osg::Uniform("siltPercentage", 0.4f));
    state->addUniform(new osg::Uniform("sandPercentage", 0.4f));
    // Has to come last, as it reads the uniforms and changes the template set up above.
    applySoilColour();
}

void ParticleEffectComponent::applySoilColour()
{
    const osg::StateSet* state = effectNode->getStateSet();
    const float clay = uniformValue(state, "clayPercentage");
    const float silt = uniformValue(state, "siltPercentage");
    const float sand = uniformValue(state, "sandPercentage");
    const float total = clay + silt + sand;
    // Dividing by the total lets the shares add up to anything; a total of 0 falls back to silt.
    const osg::Vec3 colour =
        total > 0.0f ? (CLAY_COLOUR * clay + SILT_COLOUR * silt + SAND_COLOUR * sand) / total : SILT_COLOUR;
    osgParticle::Particle& particle = particles->getDefaultParticleTemplate();
    // The minimum is the value at birth, here the larger end of the range, since alpha runs down
    // to 0.
    const float opacity = particle.getAlphaRange().minimum;
    particle.setColorRange(osgParticle::rangev4(osg::Vec4(colour, opacity), osg::Vec4(colour * 1.1f, 0.0f)));
}

} // namespace particle_effect
} // namespace quorvis
