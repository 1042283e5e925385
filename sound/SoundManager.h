// The process-wide owner of the OpenAL state: device start-up, sound buffers, listener, managed sounds.
#pragma once

#include <osg/Vec3f>
#include <osg/ref_ptr>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quorvis
{
namespace sound
{

class Sound;

class SoundManager
{
public:
    // The manager; created on the first call (which opens the audio device through ALUT).
    static SoundManager* instance();
    // Deletes the manager, if any, so that a later instance() starts afresh. The sources of sounds still
    // alive then go with the closed device: such sounds stay silent until played again.
    static void kill();
    // Tells the managers apart across kill(): a number of its own for the live manager, 0 while there is
    // none. A source belongs to the manager that was live when it was made.
    static std::uint64_t liveGeneration();

    // Opens the default device; when there is none this is logged and every sound stays silent.
    SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    virtual ~SoundManager();

    // The OpenAL buffer holding the WAV file `name` (a path, the cache key exactly as given), loaded
    // on the first request. 0 for a file that failed to load; such a file is never tried again.
    virtual unsigned int getSoundBuffer(const std::string& name);

    virtual void setDoplerFactor(float factor);
    // Metres per second.
    virtual void setSpeedOfSound(float speed);
    virtual void setListenerPosition(const osg::Vec3f& position);
    virtual void setListenerVelocity(const osg::Vec3f& velocity);
    // `at` is the viewing direction, `up` the listener's up vector.
    virtual void setListenerOrientation(const osg::Vec3f& at, const osg::Vec3f& up);
    // Distance from the listener within which sound components keep their sounds alive; a negative
    // radius culls every sound. Only stored here.
    virtual void setListenerRadius(float radius);
    virtual float getListenerRadius();
    // Read back from OpenAL, not kept here.
    virtual osg::Vec3f getListenerPosition();

    // Holds a reference to the sound until an update finds it no longer playing.
    virtual void addManagedSound(osg::ref_ptr<Sound> sound);
    // Releases the managed sounds that are not playing; the others keep their order.
    virtual void update();

    static SoundManager* _instance;

protected:
    // Loads a WAV file into a new buffer entered in the cache; false (and an ERROR message) on failure.
    bool loadSound(const std::string& name);

private:
    std::map<std::string, unsigned int> buffers; // 0 marks a file that failed to load
    std::vector<osg::ref_ptr<Sound>> managedSounds;
    float listenerRadius = 1.0f;
    const std::uint64_t generation;
};

} // namespace sound
} // namespace quorvis
