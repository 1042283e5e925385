// What positioned sounds put out, as OpenAL's wave-file writer records it.
#include "sound/tests/ProbeSound.h"
#include "sound/tests/ToneFile.h"
#include "sound/tests/WaveRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvis::sound;
using namespace quorvis::sound::test;

namespace
{

using WaitUntil = std::function<void(double)>;

// Levels of the generated tones are far above these.
constexpr double silence = 1e-3;
constexpr double heard = 0.02;

// 110 whole cycles, so that the tone loops without a click.
std::string loopTone(double amplitude = 0.5)
{
    return writeTone("loop-" + std::to_string(amplitude) + ".wav", 440.0, 0.25, amplitude);
}

// A looping tone at the listener with the given gain and pitch, for half a second.
WaveRecording playLoop(const std::string& file, float gain, float pitch)
{
    return record(
        [&](const WaitUntil& waitUntil)
        {
            osg::ref_ptr<ProbeSound> sound = new ProbeSound(file, true);
            sound->setGain(gain);
            sound->setPitch(pitch);
            sound->play();
            waitUntil(0.5);
        });
}

} // namespace

TEST(WaveOutput, PitchShiftsTheMeasuredFrequencyByItsFactor)
{
    const std::string tone = loopTone();
    for (const float pitch : {0.5f, 1.0f, 1.5f, 2.0f})
    {
        SCOPED_TRACE(pitch);
        const WaveRecording played = playLoop(tone, 1.0f, pitch);
        ASSERT_EQ(played.error, "");
        ASSERT_GT(played.seconds(), 0.45);
        EXPECT_NEAR(played.frequency(0.15, 0.4), 440.0 * pitch, 440.0 * pitch * 0.005);
    }
}

TEST(WaveOutput, GainScalesTheLevelUpToOne)
{
    // A quiet tone, so that an unclamped gain of 2 would show as twice the level, not as clipping.
    const std::string tone = loopTone(0.25);
    const double reference = playLoop(tone, 1.0f, 1.0f).rms(0.15, 0.4);
    ASSERT_GT(reference, heard);

    const struct
    {
        float gain;
        double ratio;
    } cases[] = {{0.5f, 0.5}, {0.25f, 0.25}, {0.1f, 0.1}, {2.0f, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gain);
        EXPECT_NEAR(playLoop(tone, c.gain, 1.0f).rms(0.15, 0.4) / reference, c.ratio, 0.03);
    }
    EXPECT_LT(playLoop(tone, 0.0f, 1.0f).rms(0.0, 0.5), silence);
}

TEST(WaveOutput, ALoopingSoundPlaysPastItsLengthAndAnotherEnds)
{
    const std::string shortTone = writeTone("tenth.wav", 440.0, 0.1);
    for (const bool looping : {true, false})
    {
        SCOPED_TRACE(looping);
        const WaveRecording played = record(
            [&](const WaitUntil& waitUntil)
            {
                osg::ref_ptr<ProbeSound> sound = new ProbeSound(shortTone, looping);
                sound->play();
                waitUntil(0.8);
            });
        ASSERT_EQ(played.error, "");
        ASSERT_GT(played.seconds(), 0.6);
        EXPECT_GT(played.rms(0.0, 0.2), heard);
        if (looping)
            EXPECT_GT(played.rms(0.4, 0.6), heard);
        else
            EXPECT_LT(played.rms(0.4, 0.6), silence);
    }
}

TEST(WaveOutput, AStoppedSoundFallsSilent)
{
    const WaveRecording played = record(
        [&](const WaitUntil& waitUntil)
        {
            osg::ref_ptr<ProbeSound> sound = new ProbeSound(loopTone(), true);
            sound->play();
            waitUntil(0.4);
            sound->stop();
            waitUntil(0.9);
        });
    ASSERT_EQ(played.error, "");
    ASSERT_GT(played.seconds(), 0.8);
    EXPECT_GT(played.rms(0.05, 0.3), heard);
    EXPECT_LT(played.rms(0.55, 0.8), silence);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    useWaveWriter();
    return RUN_ALL_TESTS();
}
