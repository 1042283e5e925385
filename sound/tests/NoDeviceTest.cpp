// With no audio device at all: one clear message, and sounds that stay silent but keep working.
#include "sound/SoundManager.h"
#include "sound/tests/ProbeSound.h"
#include "sound/tests/SoundLog.h"
#include "sound/tests/ToneFile.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace quorvis::sound;
using namespace quorvis::sound::test;
using quorvis::logging::LEVEL_ERROR;

TEST(NoDevice, StartUpSaysSoAndSoundsStaySilentButCallable)
{
    SoundLog log;
    const std::string tone = writeTone("no-device.wav", 440.0, 0.2);
    FakeClock clock;
    for (int round = 0; round < 2; ++round) // and again after a restart of the manager
    {
        SCOPED_TRACE(round);
        {
            osg::ref_ptr<ProbeSound> sound = new ProbeSound(tone, true, clock.source());
            SoundManager* manager = SoundManager::instance();
            manager->setListenerPosition(osg::Vec3f(1, 2, 3));
            EXPECT_EQ(manager->getListenerPosition(), osg::Vec3f(0, 0, 0));
            manager->setListenerRadius(10.0f);
            EXPECT_FLOAT_EQ(manager->getListenerRadius(), 10.0f);

            sound->play();
            EXPECT_FALSE(sound->isPlaying());
            EXPECT_TRUE(sound->hasPlayed());
            sound->setMaxGain(2.0f);
            clock.now += 500;
            sound->fadeGainUp();
            EXPECT_FLOAT_EQ(sound->getGain(), 1.5f);
            sound->update(osg::Vec3f(1, 1, 1));
            sound->pause();
            sound->kill();
            sound->play();
            EXPECT_FALSE(sound->isPlaying());
            manager->addManagedSound(sound.get());
            manager->update();
            EXPECT_EQ(sound->referenceCount(), 1);
        }
        SoundManager::kill();
    }

    // One message per start-up; each source set up without a device says so as well.
    EXPECT_EQ(log.count(LEVEL_ERROR, "Failed to open the audio device:  Error number 519 (There was an error "
                                     "opening the ALC device); sounds will be silent"),
              2);
    EXPECT_EQ(log.count(LEVEL_ERROR, "Failed to open the audio device") +
                  log.count(LEVEL_ERROR, "Failed to generate sound source:  Error number "),
              static_cast<int>(log.messages(LEVEL_ERROR).size()));
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1); // leaves OpenAL without any back end
    return RUN_ALL_TESTS();
}
