/*
 * Keeps a Sound at its agent and decides on every UPDATE whether it may be heard. update() takes
 * velocity and position from the agent, hands them to the sound and then calls cull(), which
 * measures from the position just set. Nothing happens while there is no sound or no agent.
 */
#include "sound/SoundComponent.h"

#include "agent/AgentNode.h"
#include "sound/SoundManager.h"

#include <algorithm>

namespace quorvis
{
namespace sound
{

QUORVIS_DEFINE_COMPONENT_FIELDS(SoundComponent, agent::Component)

void SoundComponent::initAccessors(SoundComponent*)
{
    _accessors = new agent::AccessorMap;
    agent::addField(*_accessors, "filePath", &SoundComponent::filePath);
    agent::addField(*_accessors, "looping", &SoundComponent::looping);
    agent::addField(*_accessors, "velocityPitchShift", &SoundComponent::velocityPitchShift);
}

QUORVIS_REGISTER_COMPONENT_WITH_FIELDS(SoundComponent);

SoundComponent::SoundComponent() = default;

SoundComponent::SoundComponent(const std::string& filePath, bool looping, bool velocityPitchShift)
    : filePath(filePath), looping(looping), velocityPitchShift(velocityPitchShift)
{
}

// The flag is read from the parameter before that is moved into the member, because looping is
// declared ahead of sound. A null sound gives false.
SoundComponent::SoundComponent(osg::ref_ptr<Sound> sound, bool velocityPitchShift)
    : looping(sound && sound->isLooping()), velocityPitchShift(velocityPitchShift), sound(std::move(sound))
{
}

SoundComponent::~SoundComponent() = default;

agent::Component* SoundComponent::initialize()
{
    sound = new Sound(filePath, looping);
    return this;
}

bool SoundComponent::getSupportedEvents(std::list<agent::AgentEvent>& events)
{
    events.push_back(agent::AgentEvent::UPDATE);
    return true;
}

void SoundComponent::update()
{
    agent::AgentNode* agent = getAgentNode();
    if (!sound || !agent)
        return;

    const gmtl::Vec3f& v = agent->getVelocity();
    const osg::Vec3f velocity(v[0], v[1], v[2]);
    if (velocityPitchShift)
    {
        // 1/32 up per unit of speed, at most half again.
        const double speed = osg::Vec3d(velocity).length();
        // Speed 8 gives 1.25 and speed 16 reaches the limit of 1.5. Each update overwrites a pitch
        // set from elsewhere.
        sound->setPitch(static_cast<float>(std::min(speed * 0.25 * 0.125 + 1.0, 1.5)));
    }

    const gmtl::Vec3d world = agent->getWorldPosition();
    sound->setPosition(
        osg::Vec3d(world[0] + localOffset[0], world[1] + localOffset[1], world[2] + localOffset[2]));
    sound->update(velocity);
    cull();
}

const osg::ref_ptr<Sound> SoundComponent::getSound()
{
    return sound;
}

void SoundComponent::setLocalOffset(const gmtl::Vec3f& offset)
{
    localOffset = offset;
}

void SoundComponent::cull()
{
    SoundManager* manager = SoundManager::instance();
    const osg::Vec3f listener = manager->getListenerPosition();
    const float radius = manager->getListenerRadius();
    // Written as a negation because a comparison with NaN is false. The sign must be tested before
    // squaring, which would turn -1 into 1.
    if (!(radius >= 0.0f)) // negative or not a number
    {
        sound->kill();
        return;
    }

    const osg::Vec3f offset = osg::Vec3f(sound->getPosition()) - listener;
    // The product of two OSG vectors is their dot product, here the squared length.
    const float squaredDistance = offset * offset;
    if (radius * radius >= squaredDistance)
    {
        // play() also makes a new source for a sound killed earlier, which brings it back on
        // re-entry.
        if (sound->isLooping())
            sound->play();
    }
    else if (squaredDistance > radius * radius)
        sound->kill();
}

} // namespace sound
} // namespace quorvis
