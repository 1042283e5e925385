// Source life, playing state, fading and timing of positioned sounds, on OpenAL's null device.
#include "sound/SoundManager.h"
#include "sound/tests/ProbeSound.h"
#include "sound/tests/SoundLog.h"
#include "sound/tests/ToneFile.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace quorvis::sound;
using namespace quorvis::sound::test;

namespace
{

// Two clocks are at work. Fades and update deltas follow the fake clock, which moves only when a
// test sets it, while OpenAL plays in real time. The tone file is written once and shared by the
// tests.
class SoundTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { tone = writeTone("sound-test.wav", 440.0, 0.5); }
    void TearDown() override { SoundManager::kill(); }

    // Loops unless told otherwise, so the half-second tone cannot run out in the middle of a test.
    // The sound reads the fixture's clock, so setting clock.now later changes the time it sees.
    osg::ref_ptr<ProbeSound> makeSound(bool looping = true)
    {
        return new ProbeSound(tone, looping, clock.source());
    }

    // Asks OpenAL rather than the sound object, so it needs a sound that has a source.
    osg::Vec3f sourceVector(const ProbeSound& sound, ALenum parameter)
    {
        ALfloat values[3] = {};
        alGetSourcefv(sound.sourceName(), parameter, values);
        return osg::Vec3f(values[0], values[1], values[2]);
    }

    static std::string tone;
    FakeClock clock;
};

std::string SoundTest::tone;

// Waits in real time, to let OpenAL play on; the fake clock stays where it is.
void pauseFor(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

TEST_F(SoundTest, UpdateDeltaCountsFromTheLastUpdateAcrossTheTickWrap)
{
    const struct
    {
        std::uint32_t updatedAt;
        std::uint32_t now;
        double seconds;
    } cases[] = {
        {1000, 1000, 0.001}, // never 0
        {1000, 1001, 0.001}, {1000, 1002, 0.002},
        {1000, 1250, 0.25},  {0xFFFFFF00u, 0x000000F9u, 0.505}, // 256 + 249 ms across the wrap
    };
    clock.now = 1000;
    osg::ref_ptr<ProbeSound> sound = makeSound();
    EXPECT_DOUBLE_EQ(sound->getUpdateDelta(), 0.001); // counted from construction
    for (const auto& c : cases)
    {
        clock.now = c.updatedAt;
        sound->update(osg::Vec3f());
        // The clock moves only after the update, so the difference is exactly now minus updatedAt,
        // with a floor of 1 ms when both are equal.
        clock.now = c.now;
        EXPECT_NEAR(sound->getUpdateDelta(), c.seconds, 1e-12) << c.updatedAt << " -> " << c.now;
    }
}

// A step is the elapsed seconds times the increment. For "gain up" that is 0.1 * 2.0 = 0.2, taking
// 0.2 to 0.4; for "pitch up" 0.1 * 0.45 = 0.045, taking 1.0 to 1.045.
TEST_F(SoundTest, FadesStepByElapsedTimeTimesIncrementUpToTheirBounds)
{
    enum Which
    {
        GAIN,
        PITCH
    };
    // A fade is limited only by the bound it moves towards, and never jumps back to it. From 1.5
    // with a maximum of 1.0, fading up changes nothing, while fading down by 0.25 gives 1.25,
    // still above the maximum. Fading down from 0.05 by 0.1 would pass the minimum and so ends at
    // 0.
    const struct
    {
        const char* name;
        Which which;
        bool up;
        float start, min, max, increment;
        std::uint32_t elapsedMs;
        float expected;
    } cases[] = {
        {"gain up", GAIN, true, 0.2f, 0.0f, 1.0f, 2.0f, 100, 0.4f},
        {"gain up stops at max", GAIN, true, 0.9f, 0.0f, 1.0f, 2.0f, 100, 1.0f},
        {"gain above max stays up", GAIN, true, 1.5f, 0.0f, 1.0f, 2.0f, 100, 1.5f},
        {"gain above max fades down", GAIN, false, 1.5f, 0.0f, 1.0f, 1.0f, 250, 1.25f},
        {"gain down stops at min", GAIN, false, 0.05f, 0.0f, 1.0f, 1.0f, 100, 0.0f},
        {"no gain increment, no fade", GAIN, true, 0.2f, 0.0f, 1.0f, 0.0f, 500, 0.2f},
        {"just after update: 1 ms step", GAIN, true, 0.2f, 0.0f, 3.0f, 30.0f, 0, 0.23f},
        {"pitch up", PITCH, true, 1.0f, 1.0f, 1.15f, 0.45f, 100, 1.045f},
        {"pitch up stops at max", PITCH, true, 1.1f, 1.0f, 1.15f, 0.45f, 500, 1.15f},
        {"pitch down stops at min", PITCH, false, 1.1f, 1.0f, 1.15f, 0.45f, 500, 1.0f},
        {"pitch below min stays down", PITCH, false, 0.5f, 1.0f, 1.15f, 0.45f, 100, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        clock.now = 5000;
        osg::ref_ptr<ProbeSound> sound = makeSound();
        if (c.which == GAIN)
        {
            sound->setGain(c.start);
            sound->setMinGain(c.min);
            sound->setMaxGain(c.max);
            sound->setGainIncrement(c.increment);
        }
        else
        {
            sound->setPitch(c.start);
            sound->setMinPitch(c.min);
            sound->setMaxPitch(c.max);
            sound->setPitchIncrement(c.increment);
        }
        // Marks the moment from which the fade counts its time. With no time elapsed the 1 ms
        // floor applies: 0.001 * 30 = 0.03, taking 0.2 to 0.23.
        sound->update(osg::Vec3f());
        clock.now += c.elapsedMs;

        if (c.which == GAIN)
        {
            c.up ? sound->fadeGainUp() : sound->fadeGainDown();
            EXPECT_FLOAT_EQ(sound->getGain(), c.expected);
            EXPECT_FLOAT_EQ(sound->sourceFloat(AL_GAIN), c.expected);
            // A gain fade must leave the pitch at its initial 1.0; the other branch checks the
            // reverse.
            EXPECT_FLOAT_EQ(sound->getPitch(), 1.0f);
        }
        else
        {
            c.up ? sound->fadePitchUp() : sound->fadePitchDown();
            EXPECT_FLOAT_EQ(sound->getPitch(), c.expected);
            EXPECT_FLOAT_EQ(sound->sourceFloat(AL_PITCH), c.expected);
            EXPECT_FLOAT_EQ(sound->getGain(), 1.0f);
        }
    }
}

TEST_F(SoundTest, GainAndPitchAreStoredUnclampedAndBoundsLeaveThemAlone)
{
    osg::ref_ptr<ProbeSound> sound = makeSound();
    sound->setGain(2.5f);
    sound->setPitch(1.8f);
    sound->setMaxGain(1.0f);
    sound->setMaxPitch(1.0f);
    // The minimum now lies above both the maximum and the current gain, and still the gain stays
    // at 2.5 in the object and in OpenAL.
    sound->setMinGain(3.0f);
    EXPECT_FLOAT_EQ(sound->getGain(), 2.5f);
    EXPECT_FLOAT_EQ(sound->getPitch(), 1.8f);
    EXPECT_FLOAT_EQ(sound->sourceFloat(AL_GAIN), 2.5f);
    EXPECT_FLOAT_EQ(sound->sourceFloat(AL_PITCH), 1.8f);
}

TEST_F(SoundTest, PlayStartsOrResumesButNeverRestarts)
{
    osg::ref_ptr<ProbeSound> sound = makeSound();
    EXPECT_TRUE(sound->hasSource());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(sound->hasPlayed());
    EXPECT_EQ(sound->sourceInt(AL_LOOPING), AL_TRUE);

    sound->play();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_TRUE(sound->hasPlayed());
    pauseFor(150);
    // The offset shows a restart, since OpenAL begins a playing source again from the start when
    // told to play it. After 150 ms of a 500 ms loop it is well short of wrapping round, which
    // would also make it smaller.
    const ALint before = sound->sourceInt(AL_SAMPLE_OFFSET);
    // An offset of 0 would let the comparison after the second play() pass even for a restart.
    ASSERT_GT(before, 0);
    sound->play();
    EXPECT_GE(sound->sourceInt(AL_SAMPLE_OFFSET), before);

    sound->pause();
    EXPECT_FALSE(sound->isPlaying());
    const ALint paused = sound->sourceInt(AL_SAMPLE_OFFSET);
    sound->play();
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_GE(sound->sourceInt(AL_SAMPLE_OFFSET), paused);

    sound->stop();
    EXPECT_FALSE(sound->isPlaying());
    // Stopping ends the playing state but does not clear the record of having been played.
    EXPECT_TRUE(sound->hasPlayed());
}

TEST_F(SoundTest, SoundThatDoesNotLoopEndsByItself)
{
    osg::ref_ptr<ProbeSound> sound =
        new ProbeSound(writeTone("short.wav", 440.0, 0.05), false, clock.source());
    EXPECT_EQ(sound->sourceInt(AL_LOOPING), AL_FALSE);
    sound->play();
    EXPECT_TRUE(sound->isPlaying());
    // Waits 300 ms for a 50 ms tone, which leaves room for slow mixing.
    pauseFor(300);
    EXPECT_FALSE(sound->isPlaying());
}

TEST_F(SoundTest, KilledSoundComesBackWithWhatWasSetMeanwhile)
{
    osg::ref_ptr<ProbeSound> sound = makeSound();
    sound->play();
    // The name is kept because the sound no longer has one after the kill, and OpenAL must confirm
    // that this source is gone.
    const unsigned int firstSource = sound->sourceName();

    sound->kill();
    EXPECT_FALSE(sound->hasSource());
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(alIsSource(firstSource));
    // Without a source these only store or do nothing.
    sound->kill();
    sound->stop();
    sound->pause();
    sound->setGain(0.3f);
    sound->setPitch(1.4f);
    sound->setPosition(osg::Vec3d(2.0, -3.0, 4.0));
    // The position survives in the transform, but a velocity given without a source is dropped.
    // After play() the new source is therefore at (2, -3, 4) with velocity 0, not 9.
    sound->update(osg::Vec3f(9, 9, 9));
    EXPECT_FALSE(sound->hasSource());

    sound->play();
    ASSERT_TRUE(sound->hasSource());
    EXPECT_TRUE(alIsSource(sound->sourceName()));
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FLOAT_EQ(sound->sourceFloat(AL_GAIN), 0.3f);
    EXPECT_FLOAT_EQ(sound->sourceFloat(AL_PITCH), 1.4f);
    EXPECT_EQ(sound->sourceInt(AL_LOOPING), AL_TRUE);
    EXPECT_EQ(sourceVector(*sound, AL_POSITION), osg::Vec3f(2, -3, 4));
    EXPECT_EQ(sourceVector(*sound, AL_VELOCITY), osg::Vec3f(0, 0, 0));
}

TEST_F(SoundTest, UpdateMovesTheSourceToTheTransform)
{
    osg::ref_ptr<ProbeSound> sound = makeSound();
    // The transform holds doubles and OpenAL floats. These values are exact in both, so the
    // vectors can be compared for equality.
    sound->setPosition(osg::Vec3d(10.5, 20.25, -3.0));
    EXPECT_EQ(sourceVector(*sound, AL_POSITION), osg::Vec3f(0, 0, 0)); // only on update
    sound->update(osg::Vec3f(1.0f, -2.0f, 0.5f));
    EXPECT_EQ(sourceVector(*sound, AL_POSITION), osg::Vec3f(10.5f, 20.25f, -3.0f));
    EXPECT_EQ(sourceVector(*sound, AL_VELOCITY), osg::Vec3f(1.0f, -2.0f, 0.5f));
}

TEST_F(SoundTest, LastReferenceStopsTheSoundAndFreesItsSource)
{
    osg::ref_ptr<ProbeSound> sound = makeSound();
    sound->play();
    // Saved first, as the sound is gone when the name is checked. The manager lives on until
    // TearDown, so OpenAL can still answer.
    const unsigned int name = sound->sourceName();
    ASSERT_TRUE(alIsSource(name));
    sound = nullptr;
    EXPECT_FALSE(alIsSource(name));
}

TEST_F(SoundTest, OsgSeesAPlainPositionAttitudeTransform)
{
    osg::ref_ptr<ProbeSound> sound = makeSound();
    EXPECT_STREQ(sound->className(), "PositionAttitudeTransform");
    EXPECT_STREQ(sound->libraryName(), "osg");
    osg::ref_ptr<osg::Object> copy = sound->clone(osg::CopyOp::SHALLOW_COPY);
    // The clone is a plain transform without the Sound part, so copying the node does not produce
    // a second owner of the source.
    EXPECT_EQ(dynamic_cast<Sound*>(copy.get()), nullptr);
    EXPECT_NE(dynamic_cast<osg::PositionAttitudeTransform*>(copy.get()), nullptr);
}
