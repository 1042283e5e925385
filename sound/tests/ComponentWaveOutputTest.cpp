// A sound component's sound as OpenAL's wave-file writer records it: culled beyond the listener radius.
#include "agent/AgentNode.h"
#include "sound/SoundComponent.h"
#include "sound/SoundManager.h"
#include "sound/tests/ToneFile.h"
#include "sound/tests/WaveRecorder.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvis;
using namespace quorvis::sound;
using namespace quorvis::sound::test;

// The listener stays at the origin, where a new manager puts it, so distance 2 lies inside the
// radius of 5 and distance 20 outside.
TEST(ComponentWaveOutput, SoundLeavingTheListenerRadiusIsNoLongerHeard)
{
    const std::string tone = writeTone("component-wave.wav", 440.0, 0.25);
    const WaveRecording played = record(
        [&](const std::function<void(double)>& waitUntil)
        {
            SoundManager::instance()->setListenerRadius(5.0f);
            auto vehicle = std::make_unique<agent::AgentNode>("vehicle");
            auto* engine = new SoundComponent(tone, true, false);
            engine->initialize();
            vehicle->addComponent(engine);
            vehicle->setPosition(gmtl::Vec3d(2.0, 0.0, 0.0));
            // Updates come every 0.02 seconds of the recording. The move at 0.4 takes effect with
            // the UPDATE sent right after it, which kills the source.
            for (double t = 0.0; t < 0.9; t += 0.02)
            {
                if (t >= 0.4)
                    vehicle->setPosition(gmtl::Vec3d(20.0, 0.0, 0.0));
                vehicle->sendEvent(agent::AgentEvent::UPDATE);
                waitUntil(t);
            }
        });
    ASSERT_EQ(played.error, "");
    ASSERT_GT(played.seconds(), 0.8);
    // Both windows keep clear of the start and of the move at 0.4, so neither mixes sound with
    // silence. The 0.25 second tone must loop to fill the first.
    EXPECT_GT(played.rms(0.05, 0.3), 0.02);
    EXPECT_LT(played.rms(0.55, 0.8), 1e-3);
}
