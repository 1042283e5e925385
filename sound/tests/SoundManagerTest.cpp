// Buffer cache, listener, managed sounds and restart of the sound manager, on OpenAL's null device.
#include "sound/SoundManager.h"
#include "sound/tests/ProbeSound.h"
#include "sound/tests/SoundLog.h"
#include "sound/tests/ToneFile.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace quorvis::sound;
using namespace quorvis::sound::test;
using quorvis::logging::LEVEL_ERROR;
using quorvis::logging::LEVEL_INFO;

namespace
{

// The log is built before a test body runs and destroyed after TearDown, so it also hears what the
// manager reports while it is killed. Sounds held in a test's local variables are released before
// TearDown.
class SoundManagerTest : public testing::Test
{
protected:
    void TearDown() override { SoundManager::kill(); }

    SoundLog log;
};

// The array has six places because AL_ORIENTATION writes two vectors, forward and then up. Offset
// 0 reads the first and offset 3 the second; position and velocity fill just the first three
// places.
osg::Vec3f listenerVector(ALenum parameter, int offset = 0)
{
    ALfloat values[6] = {};
    alGetListenerfv(parameter, values);
    return osg::Vec3f(values[offset], values[offset + 1], values[offset + 2]);
}

} // namespace

TEST_F(SoundManagerTest, StartsWithTheDefaultListenerAndPassesSettingsToOpenAL)
{
    // The first instance() call opens the device, so it must come before the direct OpenAL
    // queries, which need a current context.
    SoundManager* manager = SoundManager::instance();
    EXPECT_EQ(manager, SoundManager::instance());
    EXPECT_EQ(listenerVector(AL_POSITION), osg::Vec3f(0, 0, 0));
    EXPECT_EQ(listenerVector(AL_ORIENTATION, 0), osg::Vec3f(0, 0, -1));
    EXPECT_EQ(listenerVector(AL_ORIENTATION, 3), osg::Vec3f(0, 1, 0));
    EXPECT_FLOAT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 1.0f);
    EXPECT_FLOAT_EQ(alGetFloat(AL_SPEED_OF_SOUND), 343.0f);
    EXPECT_FLOAT_EQ(manager->getListenerRadius(), 1.0f);

    manager->setListenerPosition(osg::Vec3f(1, -2, 3));
    manager->setListenerVelocity(osg::Vec3f(4, 5, 6));
    manager->setListenerOrientation(osg::Vec3f(1, 0, 0), osg::Vec3f(0, 0, 1));
    manager->setDoplerFactor(0.5f);
    manager->setSpeedOfSound(300.0f);
    // The radius is stored as given, even when negative; it is read back from the manager, as it
    // has no OpenAL query here.
    manager->setListenerRadius(-2.0f);
    EXPECT_EQ(manager->getListenerPosition(), osg::Vec3f(1, -2, 3));
    EXPECT_EQ(listenerVector(AL_VELOCITY), osg::Vec3f(4, 5, 6));
    EXPECT_EQ(listenerVector(AL_ORIENTATION, 0), osg::Vec3f(1, 0, 0));
    EXPECT_EQ(listenerVector(AL_ORIENTATION, 3), osg::Vec3f(0, 0, 1));
    EXPECT_FLOAT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 0.5f);
    EXPECT_FLOAT_EQ(alGetFloat(AL_SPEED_OF_SOUND), 300.0f);
    EXPECT_FLOAT_EQ(manager->getListenerRadius(), -2.0f);
}

TEST_F(SoundManagerTest, OneFileNameIsLoadedOnceAndSharedWhileAnotherSpellingLoadsAgain)
{
    const std::string path = writeTone("shared.wav", 440.0, 0.1);
    osg::ref_ptr<ProbeSound> first = new ProbeSound(path, false);
    osg::ref_ptr<ProbeSound> second = new ProbeSound(path, true);

    // Both sounds must report the same buffer name while each has a source of its own: one load
    // message, two source messages.
    const ALint buffer = first->sourceInt(AL_BUFFER);
    EXPECT_NE(buffer, 0);
    EXPECT_TRUE(alIsBuffer(buffer));
    EXPECT_EQ(second->sourceInt(AL_BUFFER), buffer);
    EXPECT_EQ(SoundManager::instance()->getSoundBuffer(path), static_cast<unsigned int>(buffer));
    EXPECT_EQ(log.count(LEVEL_INFO, "loadSound " + path), 1);
    EXPECT_EQ(log.count(LEVEL_INFO, "Generate Source for " + path), 2);

    // The cache key is the name as given, so the same file by another path is a second buffer.
    const std::string samePlace = testPath("./shared.wav");
    const unsigned int other = SoundManager::instance()->getSoundBuffer(samePlace);
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, static_cast<unsigned int>(buffer));
    // The shorter prefix counts loads of whatever name, so 2 is one load for each spelling and
    // none for the repeated requests.
    EXPECT_EQ(log.count(LEVEL_INFO, "loadSound "), 2);
    EXPECT_TRUE(log.messages(LEVEL_ERROR).empty());
}

TEST_F(SoundManagerTest, UnloadableFilesGiveOneErrorAndSilentSoundsThatStillWork)
{
    const std::string tone = writeTone("whole.wav", 440.0, 1.0);
    // Holds the first 144 bytes of a one-second tone. Written out as a file of its own, it starts
    // like a proper sound file but its data ends far too early.
    std::string header(44 + 100, '\0');
    {
        std::ifstream in(tone, std::ios::binary);
        in.read(&header[0], static_cast<std::streamsize>(header.size()));
    }
    const struct
    {
        std::string path;
        int alutError;
    } cases[] = {
        {testPath("no-such-file.wav"), 0x20E},                             // I/O error
        {writeTextFile("text.wav", "these words are not audio\n"), 0x20F}, // unsupported file type
        {writeTextFile("truncated.wav", header), 0x211},                   // corrupt or truncated data
        {writeTextFile("empty.wav", ""), 0x211},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A new log for each case starts its counts at zero, while the fixture's log goes on
        // gathering over the whole test.
        SoundLog caseLog;
        osg::ref_ptr<ProbeSound> sound = new ProbeSound(c.path, true);
        const std::vector<std::string> errors = caseLog.messages(LEVEL_ERROR);
        // Stops here if the count is wrong, because the next check reads element 0.
        ASSERT_EQ(errors.size(), 1u);
        // The message carries the code in decimal: 0x20E appears as 526, 0x20F as 527 and 0x211 as
        // 529.
        EXPECT_EQ(errors[0],
                  "Failed to load sound " + c.path + ":  Error number " + std::to_string(c.alutError));
        EXPECT_EQ(sound->sourceInt(AL_BUFFER), 0);

        // Silent, but every operation is still there for the callers.
        sound->play();
        EXPECT_FALSE(sound->isPlaying());
        // hasPlayed() tells that play() was called, not that anything was heard, so it is true
        // although isPlaying() is false.
        EXPECT_TRUE(sound->hasPlayed());
        sound->setGain(0.5f);
        sound->fadeGainUp();
        sound->fadePitchDown();
        sound->update(osg::Vec3f(1, 0, 0));
        sound->pause();
        sound->stop();
        // Playing after a kill has to work without a buffer too, and still ends up not playing.
        sound->kill();
        sound->play();
        EXPECT_FALSE(sound->isPlaying());

        // Cached as failed: not tried, nor reported, again.
        EXPECT_EQ(SoundManager::instance()->getSoundBuffer(c.path), 0u);
        osg::ref_ptr<ProbeSound> again = new ProbeSound(c.path, false);
        // Two sounds and one direct request for the name have been made by now, yet the log shows
        // one attempt and one error.
        EXPECT_EQ(caseLog.count(LEVEL_INFO, "loadSound "), 1);
        EXPECT_EQ(caseLog.messages(LEVEL_ERROR).size(), 1u);
    }
}

TEST_F(SoundManagerTest, FailedLoadGivesItsBufferBack)
{
    SoundManager* manager = SoundManager::instance();
    // OpenAL hands out the lowest free buffer name, so a buffer kept by the failed load would show as a
    // gap in the names that follow it.
    ALuint probe = 0;
    // Finds the lowest free name and frees it at once, so the failed load will be given the same
    // one. If probe is 1 and the load kept it, the next name would be 2 and the comparison below
    // would fail.
    alGenBuffers(1, &probe);
    alDeleteBuffers(1, &probe);
    EXPECT_EQ(manager->getSoundBuffer(testPath("absent.wav")), 0u);
    ALuint next = 0;
    alGenBuffers(1, &next);
    EXPECT_EQ(next, probe);
    alDeleteBuffers(1, &next);
}

TEST_F(SoundManagerTest, KillThenInstanceStartsAFreshManager)
{
    const std::string path = writeTone("restart.wav", 440.0, 0.1);
    SoundManager* first = SoundManager::instance();
    // Radius and position are moved away from their defaults so that anything carried over to the
    // second manager would show.
    first->setListenerRadius(50.0f);
    first->setListenerPosition(osg::Vec3f(5, 5, 5));
    EXPECT_NE(first->getSoundBuffer(path), 0u);
    {
        // OpenAL refuses a negative gain and keeps the error pending, which must not keep the device open.
        osg::ref_ptr<ProbeSound> refused = new ProbeSound(path, false);
        refused->setGain(-1.0f);
    }

    SoundManager::kill();
    // Reads the pointer directly, since instance() would start a new manager.
    EXPECT_EQ(SoundManager::_instance, nullptr);
    SoundManager::kill(); // nothing to kill

    SoundManager* second = SoundManager::instance();
    EXPECT_FLOAT_EQ(second->getListenerRadius(), 1.0f);
    EXPECT_EQ(second->getListenerPosition(), osg::Vec3f(0, 0, 0));
    EXPECT_NE(second->getSoundBuffer(path), 0u);
    // The first manager loaded the file once and served the refused sound from its cache. That
    // cache went with the manager, so the second had to load again, which makes 2.
    EXPECT_EQ(log.count(LEVEL_INFO, "loadSound " + path), 2);
    EXPECT_TRUE(log.messages(LEVEL_ERROR).empty());
}

// Reference counts show who holds a sound: 1 is the test's own pointer alone, 2 is the test and
// the manager.
TEST_F(SoundManagerTest, UpdateReleasesOnlyTheSoundsThatAreNotPlaying)
{
    const std::string loop = writeTone("managed-loop.wav", 440.0, 0.1);
    const std::string blip = writeTone("managed-blip.wav", 440.0, 0.02);
    SoundManager* manager = SoundManager::instance();

    osg::ref_ptr<ProbeSound> playing = new ProbeSound(loop, true);
    osg::ref_ptr<ProbeSound> neverPlayed = new ProbeSound(loop, true);
    osg::ref_ptr<ProbeSound> stopped = new ProbeSound(loop, true);
    osg::ref_ptr<ProbeSound> finished = new ProbeSound(blip, false);
    // Added last, behind three neighbours that are to be released, so an update that lost its
    // place while removing entries would get this one wrong.
    osg::ref_ptr<ProbeSound> alsoPlaying = new ProbeSound(loop, true);
    playing->play();
    stopped->play();
    stopped->stop();
    finished->play();
    alsoPlaying->play();
    // The braced list holds extra references of its own, but they are gone when the loop ends and
    // do not affect the counts below.
    for (const auto& sound : {playing, neverPlayed, stopped, finished, alsoPlaying})
        manager->addManagedSound(sound.get());
    // A null sound must be harmless both here and in the updates that follow.
    manager->addManagedSound(nullptr);

    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the 20 ms blip has ended
    // The update decides by playing state, so the test goes on only if the blip has really ended.
    ASSERT_FALSE(finished->isPlaying());
    manager->update();

    EXPECT_EQ(playing->referenceCount(), 2);
    EXPECT_EQ(alsoPlaying->referenceCount(), 2);
    EXPECT_EQ(neverPlayed->referenceCount(), 1);
    EXPECT_EQ(stopped->referenceCount(), 1);
    EXPECT_EQ(finished->referenceCount(), 1);

    // The survivors are held until they stop too.
    playing->stop();
    alsoPlaying->stop();
    manager->update();
    EXPECT_EQ(playing->referenceCount(), 1);
    EXPECT_EQ(alsoPlaying->referenceCount(), 1);
}

TEST_F(SoundManagerTest, SoundKeptAcrossARestartLeavesTheNewManagersSourcesAlone)
{
    const std::string path = writeTone("kept.wav", 440.0, 0.25);
    osg::ref_ptr<ProbeSound> kept = new ProbeSound(path, true);
    osg::ref_ptr<ProbeSound> revived = new ProbeSound(path, true);
    // Both sounds are playing and still referenced when the manager is killed, so they outlive the
    // device their sources belonged to.
    kept->play();
    revived->play();
    SoundManager::kill();

    // The new device hands out source names afresh, so the kept sounds' old names may well be these.
    osg::ref_ptr<ProbeSound> first = new ProbeSound(path, true);
    osg::ref_ptr<ProbeSound> second = new ProbeSound(path, true);
    first->play();
    second->play();
    // The two new sources now differ in gain, 1.0 and 0.7, so a change that reached the wrong one
    // can be told apart.
    second->setGain(0.7f);

    EXPECT_FALSE(kept->hasSource());
    EXPECT_FALSE(kept->isPlaying());
    // None of these calls may reach a new source under an old name. The gain of 0.2 and pitch of
    // 1.5 match neither new sound, so a stray write would show in the checks below.
    kept->stop();
    kept->pause();
    kept->setGain(0.2f);
    kept->setPitch(1.5f);
    kept->update(osg::Vec3f(1, 2, 3));
    kept = nullptr; // its destructor must not delete a source it no longer owns

    for (const auto& sound : {first, second})
    {
        EXPECT_TRUE(alIsSource(sound->sourceName()));
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_FLOAT_EQ(sound->sourceFloat(AL_PITCH), 1.0f);
    }
    EXPECT_FLOAT_EQ(first->sourceFloat(AL_GAIN), 1.0f);
    EXPECT_FLOAT_EQ(second->sourceFloat(AL_GAIN), 0.7f);

    // Played again, a kept sound gets a source of its own on the new device.
    revived->setGain(0.4f);
    revived->play();
    ASSERT_TRUE(revived->hasSource());
    EXPECT_TRUE(alIsSource(revived->sourceName()));
    EXPECT_NE(revived->sourceName(), first->sourceName());
    EXPECT_NE(revived->sourceName(), second->sourceName());
    EXPECT_TRUE(revived->isPlaying());
    EXPECT_FLOAT_EQ(revived->sourceFloat(AL_GAIN), 0.4f);
    EXPECT_FLOAT_EQ(second->sourceFloat(AL_GAIN), 0.7f);
    // Releasing the revived sound may free only its own source, so the other two must still be
    // playing.
    revived = nullptr;
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());

    // Released after the last kill, a sound does not bring a manager back to life.
    SoundManager::kill();
    // Asking for the state is safe to do with no manager present and must not start one, as the
    // last check confirms.
    EXPECT_FALSE(first->isPlaying());
    first = nullptr;
    second = nullptr;
    EXPECT_EQ(SoundManager::_instance, nullptr);
}
