// The agent component that plays one Sound at its agent, follows it and culls it by the listener radius.
#pragma once

#include "agent/Component.h"
#include "agent/ComponentFields.h"
#include "platform/gmtl/Vec.h"
#include "sound/Sound.h"

#include <osg/ref_ptr>

#include <list>
#include <string>

namespace quorvis
{
namespace sound
{

// Registered as "SoundComponent" with the fields "filePath" (text), "looping" and "velocityPitchShift"
// (bool). Connected to UPDATE only. A looping sound plays by itself whenever it is within the listener
// radius; one that does not loop is started only by its user. Outside the radius either is killed.
class SoundComponent : public agent::Component
{
public:
    SoundComponent();
    // The sound is made by initialize().
    SoundComponent(const std::string& filePath, bool looping, bool velocityPitchShift);
    // Plays the given sound (its looping flag is taken over) until initialize() replaces it.
    SoundComponent(osg::ref_ptr<Sound> sound, bool velocityPitchShift);
    ~SoundComponent() override;

    const char* getClassName() override { return "SoundComponent"; }
    // A new sound from the file path and looping flag, in place of any held before; answers this.
    agent::Component* initialize() override;
    bool getSupportedEvents(std::list<agent::AgentEvent>& events) override;
    // Pitch from the agent's speed (when asked for), position and velocity from the agent, then cull.
    void update() override;

    QUORVIS_COMPONENT_FIELDS(SoundComponent);

    // The sound held; null before initialize() when built without one.
    virtual const osg::ref_ptr<Sound> getSound();
    // Added to the agent's world position in world axes (it does not turn with the agent); from the
    // next update on.
    virtual void setLocalOffset(const gmtl::Vec3f& offset);

protected:
    // Plays a looping sound within the listener radius (the boundary counts as inside) and kills any
    // sound beyond it; a negative radius kills every sound.
    virtual void cull();

private:
    std::string filePath;
    bool looping = false;
    bool velocityPitchShift = false;
    gmtl::Vec3f localOffset;
    osg::ref_ptr<Sound> sound;
};

} // namespace sound
} // namespace quorvis
