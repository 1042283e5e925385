// The generated demo sounds load from the application root's sound folder and last as long as meant.
#include "sound/SoundManager.h"
#include "utils/CoreConfiguration.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvis;
using namespace quorvis::sound;

TEST(DemoSounds, LoadFromTheSoundPathWithTheirLengths)
{
    const char* root = std::getenv("QUORVIS_DEMO_ROOT");
    ASSERT_NE(root, nullptr);
    // Set before the loop, since getSoundPath() is to answer the folder under this root.
    utility::CoreConfiguration::setRootPath(std::string(root) + "/");

    const struct
    {
        const char* file;
        double seconds;
    } sounds[] = {
        {"engine.wav", 2.0},       {"hydraulic.wav", 2.0},    {"pouringDirt.wav", 2.0},
        {"metalTrack0.wav", 0.25}, {"metalTrack1.wav", 0.25}, {"metalTrack2.wav", 0.25},
        {"metalTrack3.wav", 0.25}, {"cannon.wav", 1.5},
    };
    for (const auto& sound : sounds)
    {
        SCOPED_TRACE(sound.file);
        const ALuint buffer =
            SoundManager::instance()->getSoundBuffer(utility::CoreConfiguration::getSoundPath() + sound.file);
        // 0 stands for a file that failed to load. The test ends here, as the queries below would
        // have no buffer to describe.
        ASSERT_NE(buffer, 0u);
        ALint bytes = 0, frequency = 0, channels = 0, bits = 0;
        alGetBufferi(buffer, AL_SIZE, &bytes);
        alGetBufferi(buffer, AL_FREQUENCY, &frequency);
        alGetBufferi(buffer, AL_CHANNELS, &channels);
        alGetBufferi(buffer, AL_BITS, &bits);
        // The rate divides the size below, so a zero must end the test first.
        ASSERT_GT(frequency, 0);
        EXPECT_EQ(channels, 1); // positioned sounds must be mono to be spatialised
        // Bytes over bytes per sample over rate gives seconds; the channel count can be left out
        // because it is one. For instance, 176400 bytes of 16-bit samples at 44100 Hz last 2
        // seconds.
        EXPECT_NEAR(static_cast<double>(bytes) / (bits / 8) / frequency, sound.seconds, 0.001);
    }
    SoundManager::kill();
}
