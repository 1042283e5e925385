#include "sound/SoundManager.h"

#include "logging/Logger.h"
#include "sound/Sound.h"

#include <AL/alut.h>

#include <algorithm>

namespace quorvis
{
namespace sound
{

QUORVIS_LOG_CATEGORY(soundCategory, "sound");

namespace
{

struct WavData
{
    ALenum format = 0;
    ALvoid* data = nullptr;
    ALsizei size = 0;
    ALsizei frequency = 0;
};

// ALUT's WAV loader is deprecated but is the one that hands back the raw data with its format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void loadWavFile(const std::string& name, WavData& wav)
{
    ALboolean loop = AL_FALSE;
    alutLoadWAVFile(reinterpret_cast<ALbyte*>(const_cast<char*>(name.c_str())), &wav.format, &wav.data,
                    &wav.size, &wav.frequency, &loop);
}

void unloadWavFile(WavData& wav)
{
    alutUnloadWAV(wav.format, wav.data, wav.size, wav.frequency);
}
#pragma GCC diagnostic pop

// Counts the managers started, so that a new one never shares a number with a killed one.
std::uint64_t startedManagers = 0;

} // namespace

SoundManager* SoundManager::_instance = nullptr;

SoundManager* SoundManager::instance()
{
    if (!_instance)
        _instance = new SoundManager();
    return _instance;
}

void SoundManager::kill()
{
    delete _instance;
    _instance = nullptr;
}

std::uint64_t SoundManager::liveGeneration()
{
    return _instance ? _instance->generation : 0;
}

SoundManager::SoundManager() : generation(++startedManagers)
{
    alGetError();
    alutGetError();
    if (!alutInit(nullptr, nullptr))
    {
        const ALenum code = alutGetError();
        QUORVIS_LOG(soundCategory, LEVEL_ERROR,
                    "Failed to open the audio device:  Error number "
                        << code << " (" << alutGetErrorString(code) << "); sounds will be silent");
    }

    setListenerPosition(osg::Vec3f(0.0f, 0.0f, 0.0f));
    setListenerVelocity(osg::Vec3f(0.0f, 0.0f, 0.0f));
    setListenerOrientation(osg::Vec3f(0.0f, 0.0f, -1.0f), osg::Vec3f(0.0f, 1.0f, 0.0f));
    setDoplerFactor(1.0f);
    setSpeedOfSound(343.0f);
}

SoundManager::~SoundManager()
{
    // Managed sounds go first so that their sources, and then the buffers they play, can still be
    // deleted while the device is open.
    managedSounds.clear();
    for (auto& entry : buffers)
        alDeleteBuffers(1, &entry.second);
    buffers.clear();

    // ALUT refuses to shut down while an OpenAL or ALC error is pending, which would leave the device
    // open and make the next manager's start-up fail.
    alGetError();
    if (ALCcontext* context = alcGetCurrentContext())
        alcGetError(alcGetContextsDevice(context));
    if (!alutExit())
    {
        const ALenum code = alutGetError();
        if (code != ALUT_ERROR_INVALID_OPERATION) // what a manager without a device answers
            QUORVIS_LOG(soundCategory, LEVEL_ERROR,
                        "Failed to close the audio device:  Error number "
                            << code << " (" << alutGetErrorString(code) << ")");
    }
}

unsigned int SoundManager::getSoundBuffer(const std::string& name)
{
    if (buffers.find(name) == buffers.end())
        loadSound(name);
    return buffers[name];
}

bool SoundManager::loadSound(const std::string& name)
{
    QUORVIS_LOG(soundCategory, LEVEL_INFO, "loadSound " << name);

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);

    WavData wav;
    alutGetError(); // a stale error from elsewhere must not fail this file
    loadWavFile(name, wav);
    const ALenum code = alutGetError();
    if (code != ALUT_ERROR_NO_ERROR)
    {
        QUORVIS_LOG(soundCategory, LEVEL_ERROR,
                    "Failed to load sound " << name << ":  Error number " << code);
        alDeleteBuffers(1, &buffer);
        return false;
    }

    buffers[name] = buffer;
    alBufferData(buffer, wav.format, wav.data, wav.size, wav.frequency);
    unloadWavFile(wav);
    return true;
}

void SoundManager::setDoplerFactor(float factor)
{
    alDopplerFactor(factor);
}

void SoundManager::setSpeedOfSound(float speed)
{
    alSpeedOfSound(speed);
}

void SoundManager::setListenerPosition(const osg::Vec3f& position)
{
    alListenerfv(AL_POSITION, position.ptr());
}

void SoundManager::setListenerVelocity(const osg::Vec3f& velocity)
{
    alListenerfv(AL_VELOCITY, velocity.ptr());
}

void SoundManager::setListenerOrientation(const osg::Vec3f& at, const osg::Vec3f& up)
{
    const ALfloat values[6] = {at.x(), at.y(), at.z(), up.x(), up.y(), up.z()};
    alListenerfv(AL_ORIENTATION, values);
}

void SoundManager::setListenerRadius(float radius)
{
    listenerRadius = radius;
}

float SoundManager::getListenerRadius()
{
    return listenerRadius;
}

osg::Vec3f SoundManager::getListenerPosition()
{
    osg::Vec3f position; // stays at the origin without a device
    alGetListenerfv(AL_POSITION, position.ptr());
    return position;
}

void SoundManager::addManagedSound(osg::ref_ptr<Sound> sound)
{
    managedSounds.push_back(sound);
}

void SoundManager::update()
{
    managedSounds.erase(std::remove_if(managedSounds.begin(), managedSounds.end(),
                                       [](const osg::ref_ptr<Sound>& sound)
                                       { return !sound || !sound->isPlaying(); }),
                        managedSounds.end());
}

} // namespace sound
} // namespace quorvis
