// A positioned OpenAL source playing one WAV file at a transform's position, with fading gain and pitch.
#pragma once

#include "sound/TickSource.h"

#include <osg/PositionAttitudeTransform>

#include <cstdint>
#include <string>

namespace quorvis
{
namespace sound
{

class SoundComponent;

// Only the position of the transform matters; OSG sees a plain PositionAttitudeTransform, and the sound
// plays whether or not it is in a scene graph. A file that failed to load gives a silent sound whose
// operations all still work.
class Sound : public osg::PositionAttitudeTransform
{
public:
    // Creates the source at once (and with the first sound the manager and its device). `ticks` is the
    // millisecond clock of the fades (SDL's when empty).
    Sound(const std::string& fileName, bool looping, TickSource ticks = sdlTicks);

    // Renews the fade clock and moves the source to the transform's position with `velocity`.
    virtual void update(const osg::Vec3f& velocity);
    // Starts the sound, resumes a paused one, leaves a playing one alone; makes a source when culled.
    virtual void play();
    virtual void pause();
    virtual void stop();
    // True only while the source is playing (not initial, paused or stopped).
    virtual bool isPlaying() const;

    // One fading step each, of getUpdateDelta() times the increment, towards the bound; nothing
    // happens when the value already is at or beyond the bound.
    virtual void fadeGainUp();
    virtual void fadeGainDown();
    virtual void fadePitchUp();
    virtual void fadePitchDown();

    virtual float getGain() const;
    virtual float getPitch() const;
    // Seconds since construction or the last update, never less than 0.001.
    virtual double getUpdateDelta() const;

    // Stored as given (not clamped to the bounds) and passed to the source.
    virtual void setGain(float gain);
    virtual void setPitch(float pitch);
    // Bounds and increments (per second) of the fades; stored only.
    virtual void setMinGain(float minGain);
    virtual void setMaxGain(float maxGain);
    virtual void setGainIncrement(float increment);
    virtual void setMinPitch(float minPitch);
    virtual void setMaxPitch(float maxPitch);
    virtual void setPitchIncrement(float increment);

    virtual bool isLooping() const;
    // True once play() has been called.
    virtual bool hasPlayed() const;

protected:
    ~Sound() override;

    // Creates the source from the current buffer, gain, pitch, position and looping flag.
    virtual void generateSource();
    // Stops the sound and deletes its source (culling); the next play() makes a new one.
    virtual void kill();
    friend class SoundComponent;

    // A source exists and belongs to the live manager (not to one killed since it was made).
    bool hasSource() const;

    std::string fileName; // key of the manager's buffer cache
    TickSource ticks;
    std::uint32_t lastUpdateTime;
    bool looping;
    float gain = 1.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float gainIncrement = 1.0f;
    float pitch = 1.0f;
    float minPitch = 0.0f;
    float maxPitch = 1.0f;
    float pitchIncrement = 1.0f;
    bool sourceGenerated = false;
    bool played = false;
    unsigned int source = 0;            // meaningful only while sourceGenerated
    std::uint64_t sourceGeneration = 0; // the manager's, SoundManager::liveGeneration(), when made
};

} // namespace sound
} // namespace quorvis
