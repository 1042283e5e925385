/*
 * Drives one OpenAL source and keeps its settings in members, so that a source deleted by kill()
 * can be rebuilt by generateSource() with the same gain and pitch. Calls on the source are guarded
 * by hasSource(), which compares the generation noted at creation with the live manager's. The
 * fades read the time since lastUpdateTime, which after construction only update() renews. Fading
 * several times between two updates therefore counts the same elapsed time again.
 */
#include "sound/Sound.h"

#include "logging/Logger.h"
#include "sound/SoundManager.h"

#include <AL/al.h>

#include <algorithm>

namespace quorvis
{
namespace sound
{

QUORVIS_LOG_CATEGORY(soundCategory, "sound");

namespace
{

// The step is formed in double precision, as the bounds are compared, and only the result narrowed.
float stepUp(float value, double step, float bound)
{
    // The minimum cuts off an overshoot: 1.0 with a step of 0.5 gives 1.5 under a bound of 2.0,
    // but 1.2 under a bound of 1.2.
    return static_cast<float>(std::min<double>(value + step, bound));
}

float stepDown(float value, double step, float bound)
{
    return static_cast<float>(std::max<double>(value - step, bound));
}

} // namespace

// An empty `ticks` is replaced before the clock is first read. The reading goes through
// this->ticks because the parameter may already have been moved from. A virtual call made here
// runs Sound's own generateSource(), not an override.
Sound::Sound(const std::string& fileName, bool looping, TickSource ticks)
    : fileName(fileName), ticks(ticks ? std::move(ticks) : TickSource(sdlTicks)),
      lastUpdateTime(this->ticks()), looping(looping)
{
    generateSource();
}

Sound::~Sound()
{
    kill();
}

void Sound::generateSource()
{
    // The manager first: the first sound of all opens the device, and a source needs it.
    SoundManager* manager = SoundManager::instance();
    // Clears an older error, so that the check at the end tells only of calls made from here on.
    alGetError();
    alGenSources(1, &source);
    // The first request for a file loads it here. A file that failed gives 0, which leaves the
    // source without a buffer and so silent.
    const ALint buffer = static_cast<ALint>(manager->getSoundBuffer(fileName));

    alSourcei(source, AL_BUFFER, buffer);
    alSourcef(source, AL_PITCH, pitch);
    alSourcef(source, AL_GAIN, gain);
    alSourcefv(source, AL_POSITION, osg::Vec3f(getPosition()).ptr());
    alSourcefv(source, AL_VELOCITY, osg::Vec3f().ptr());
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);

    const ALenum code = alGetError();
    if (code != AL_NO_ERROR)
        QUORVIS_LOG(soundCategory, LEVEL_ERROR, "Failed to generate sound source:  Error number " << code);
    QUORVIS_LOG(soundCategory, LEVEL_INFO, "Generate Source for " << fileName);
    // Set after an error too, so play() does not generate again until kill() or a change of
    // manager.
    sourceGenerated = true;
    sourceGeneration = SoundManager::liveGeneration();
}

void Sound::kill()
{
    if (isPlaying())
        stop();
    // A source of a killed manager died with its device; its name may now be another sound's.
    if (hasSource())
        alDeleteSources(1, &source);
    source = 0;
    sourceGenerated = false;
}

bool Sound::hasSource() const
{
    return sourceGenerated && sourceGeneration == SoundManager::liveGeneration();
}

void Sound::update(const osg::Vec3f& velocity)
{
    // Renewed even without a source, so fades of a culled sound are still timed from the last
    // update.
    lastUpdateTime = ticks();
    if (!hasSource())
        return;
    alSourcefv(source, AL_POSITION, osg::Vec3f(getPosition()).ptr());
    alSourcefv(source, AL_VELOCITY, velocity.ptr());
}

void Sound::play()
{
    if (!hasSource())
        generateSource();
    // Playing a playing source would restart it from the beginning.
    if (!isPlaying())
        alSourcePlay(source);
    played = true;
}

void Sound::pause()
{
    if (hasSource())
        alSourcePause(source);
}

void Sound::stop()
{
    if (hasSource())
        alSourceStop(source);
}

bool Sound::isPlaying() const
{
    if (!hasSource())
        return false;
    ALint state = AL_INITIAL; // stays so without a device
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void Sound::fadeGainUp()
{
    // Without this test a gain already above maxGain would be pulled down to it by the minimum in
    // stepUp().
    if (gain < maxGain)
        setGain(stepUp(gain, getUpdateDelta() * gainIncrement, maxGain));
}

void Sound::fadeGainDown()
{
    if (gain > minGain)
        setGain(stepDown(gain, getUpdateDelta() * gainIncrement, minGain));
}

void Sound::fadePitchUp()
{
    if (pitch < maxPitch)
        setPitch(stepUp(pitch, getUpdateDelta() * pitchIncrement, maxPitch));
}

void Sound::fadePitchDown()
{
    if (pitch > minPitch)
        setPitch(stepDown(pitch, getUpdateDelta() * pitchIncrement, minPitch));
}

float Sound::getGain() const
{
    return gain;
}

float Sound::getPitch() const
{
    return pitch;
}

double Sound::getUpdateDelta() const
{
    // Unsigned difference: right across the wrap of the 32-bit tick count.
    const std::uint32_t elapsed = ticks() - lastUpdateTime;
    // A last update at 4294967290 and a reading of 10 give 16 ticks, so 0.016 seconds.
    const double seconds = elapsed * 0.001;
    return seconds > 0.001 ? seconds : 0.001;
}

void Sound::setGain(float value)
{
    // Stored first, so that a value set while there is no source reaches the next one made.
    gain = value;
    if (hasSource())
        alSourcef(source, AL_GAIN, gain);
}

void Sound::setPitch(float value)
{
    pitch = value;
    if (hasSource())
        alSourcef(source, AL_PITCH, pitch);
}

void Sound::setMinGain(float value)
{
    minGain = value;
}

void Sound::setMaxGain(float value)
{
    maxGain = value;
}

void Sound::setGainIncrement(float increment)
{
    gainIncrement = increment;
}

void Sound::setMinPitch(float value)
{
    minPitch = value;
}

void Sound::setMaxPitch(float value)
{
    maxPitch = value;
}

void Sound::setPitchIncrement(float increment)
{
    pitchIncrement = increment;
}

bool Sound::isLooping() const
{
    return looping;
}

bool Sound::hasPlayed() const
{
    return played;
}

} // namespace sound
} // namespace quorvis
