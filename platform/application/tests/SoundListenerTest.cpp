// The sound listener rides with the camera, and sounds well beyond OpenAL's 1 m default stay alive.
#include "agent/AgentNode.h"
#include "platform/application/tests/CoreFixture.h"
#include "sound/Sound.h"
#include "sound/SoundComponent.h"
#include "sound/SoundManager.h"
#include "sound/tests/ToneFile.h"

#include <AL/al.h>

using namespace quorvis;
using namespace quorvis::application::test;

namespace
{

// Places the camera and a sounding agent, runs frames, and then asks OpenAL itself where the
// listener is and the sound whether it plays. Distance decides the outcome: 50 m lies inside the
// listener radius of 1000 m, 2000 m outside it.
class SoundListenerTest : public CoreTest
{
};

TEST_F(SoundListenerTest, ListenerFollowsTheEyeAndASoundFiftyMetresOffPlays)
{
    EXPECT_FLOAT_EQ(sound::SoundManager::instance()->getListenerRadius(), 1000.0f);
    const osg::Vec3d eye(120.0, -40.0, 7.5);
    app->warpCamera(eye);

    agent::AgentNode* source = app->getAgentNode()->addChild("engine");
    source->setPosition(gmtl::Vec3d(eye.x() + 50.0, eye.y(), eye.z()));
    auto* component = new sound::SoundComponent(sound::test::writeTone("engine.wav", 220, 0.5), true, false);
    component->initialize();
    source->addComponent(component);
    frames(2);

    ALfloat x = 0, y = 0, z = 0;
    // Reads the position back from OpenAL rather than from the sound manager, so the check covers
    // what was really set.
    alGetListener3f(AL_POSITION, &x, &y, &z);
    EXPECT_NEAR(x, eye.x(), 1e-3);
    EXPECT_NEAR(y, eye.y(), 1e-3);
    EXPECT_NEAR(z, eye.z(), 1e-3);
    ASSERT_TRUE(component->getSound().valid());
    EXPECT_TRUE(component->getSound()->isPlaying());

    // Only the source moves; the listener stays at the eye, so the distance becomes 2000 m.
    source->setPosition(gmtl::Vec3d(eye.x() + 2000.0, eye.y(), eye.z()));
    frames(1);
    EXPECT_FALSE(component->getSound()->isPlaying()) << "beyond the radius it is culled";
}

} // namespace
