// The sound component on an agent: registration and fields, following, pitch from speed, culling.
#include "sound/SoundComponent.h"
#include "agent/AgentNode.h"
#include "platform/gmtl/Generate.h"
#include "sound/SoundManager.h"
#include "sound/tests/ProbeSound.h"
#include "sound/tests/SoundLog.h"
#include "sound/tests/ToneFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <sstream>
#include <thread>

using namespace quorvis;
using namespace quorvis::sound;
using namespace quorvis::sound::test;

namespace
{

// Gives each test a fresh agent and, through TearDown(), a fresh manager. Every test thus begins
// with the listener at the origin and a radius of 1, whatever an earlier one set.
class SoundComponentTest : public testing::Test
{
protected:
    // The tone files are written once and shared by the tests, which only read them.
    static void SetUpTestSuite()
    {
        loopTone = writeTone("component-loop.wav", 440.0, 0.25);
        blipTone = writeTone("component-blip.wav", 440.0, 0.03);
    }
    void TearDown() override
    {
        agent.reset(); // its components and their sounds before the device
        SoundManager::kill();
    }

    // A component on the agent playing a probe sound, so that its source can be looked at.
    osg::ref_ptr<ProbeSound> attach(bool looping, bool velocityPitchShift = false)
    {
        // The flag picks the file too: a looping sound gets the 0.25 second tone, the other the
        // 0.03 second blip.
        osg::ref_ptr<ProbeSound> sound = new ProbeSound(looping ? loopTone : blipTone, looping);
        // initialize() is left out on purpose, as it would replace the probe with a plain Sound
        // whose source the tests cannot reach.
        component = new SoundComponent(osg::ref_ptr<Sound>(sound.get()), velocityPitchShift);
        agent->addComponent(component);
        return sound;
    }

    // Goes through the agent's event dispatch, not straight to the component, so the subscription
    // to UPDATE is exercised as well.
    void update() { agent->sendEvent(agent::AgentEvent::UPDATE); }

    static std::string loopTone;
    static std::string blipTone;
    std::unique_ptr<agent::AgentNode> agent = std::make_unique<agent::AgentNode>("vehicle");
    SoundComponent* component = nullptr; // owned by the agent
};

std::string SoundComponentTest::loopTone;
std::string SoundComponentTest::blipTone;

// Asks OpenAL for the position, which shows that it reached the source and not just the transform.
osg::Vec3f sourcePosition(const ProbeSound& sound)
{
    ALfloat values[3] = {};
    alGetSourcefv(sound.sourceName(), AL_POSITION, values);
    return osg::Vec3f(values[0], values[1], values[2]);
}

} // namespace

TEST_F(SoundComponentTest, IsRegisteredWithItsThreeFields)
{
    // Never added to an agent, so the test owns this component and must delete it.
    std::unique_ptr<agent::Component> made(agent::Component::createComponent("SoundComponent"));
    // The static casts further down rely on this check of the type.
    ASSERT_NE(dynamic_cast<SoundComponent*>(made.get()), nullptr);
    EXPECT_STREQ(made->getClassName(), "SoundComponent");
    EXPECT_EQ(static_cast<SoundComponent*>(made.get())->getSound(), nullptr);

    std::list<std::string> names;
    made->getFieldNames(names);
    EXPECT_EQ(names, (std::list<std::string>{"filePath", "looping", "velocityPitchShift"}));
    std::ostringstream defaults;
    made->printValues(defaults);
    EXPECT_EQ(defaults.str(), "filePath=,looping=false,velocityPitchShift=false,");

    made->setAsString("filePath", loopTone);
    made->setAsString("looping", "true");
    made->setAsString("velocityPitchShift", "true");
    std::ostringstream set;
    made->printValues(set);
    EXPECT_EQ(set.str(), "filePath=" + loopTone + ",looping=true,velocityPitchShift=true,");
    EXPECT_EQ(made->getAccessor("gain").accessor, nullptr);

    std::list<agent::AgentEvent> events;
    EXPECT_TRUE(made->getSupportedEvents(events));
    EXPECT_EQ(events, (std::list<agent::AgentEvent>{agent::AgentEvent::UPDATE}));

    // initialize makes the sound from the fields.
    EXPECT_EQ(made->initialize(), made.get());
    const osg::ref_ptr<Sound> sound = static_cast<SoundComponent*>(made.get())->getSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isLooping());
    EXPECT_FALSE(sound->isPlaying()); // not before the first update
}

TEST_F(SoundComponentTest, InitializeReplacesTheSoundItWasGiven)
{
    osg::ref_ptr<ProbeSound> given = attach(true);
    EXPECT_EQ(component->getSound(), given.get());
    // This constructor takes the looping flag from the sound but has no file path to take, so that
    // field stays empty.
    EXPECT_EQ(component->getAsString("looping"), "true");
    EXPECT_EQ(component->getAsString("filePath"), "");

    component->setAsString("filePath", blipTone);
    component->setAsString("looping", "false");
    component->initialize();
    EXPECT_NE(component->getSound(), given.get());
    EXPECT_FALSE(component->getSound()->isLooping());
    EXPECT_EQ(given->referenceCount(), 1); // only the test holds it now
}

TEST_F(SoundComponentTest, FollowsTheAgentInWorldAxesOnUpdateOnly)
{
    osg::ref_ptr<ProbeSound> sound = attach(true);
    // The sound ends up about 12.2 from the listener; under the default radius of 1 it would be
    // killed and there would be no source to read.
    SoundManager::instance()->setListenerRadius(100.0f);
    agent->setPosition(gmtl::Vec3d(10.0, -4.0, 2.0));
    gmtl::Quat<double> quarterTurn;
    // acos(0) is half of pi, so this is a quarter turn about the z axis. Had the offset (1, 2, 3)
    // turned with the agent it would be (-2, 1, 3) and the sound would be at (8, -3, 5), which the
    // expected position rules out.
    gmtl::set(quarterTurn, gmtl::AxisAngle<double>(std::acos(0.0), 0.0, 0.0, 1.0));
    agent->setRotation(quarterTurn);
    agent->setVelocity(gmtl::Vec3f(3.0f, 0.0f, -1.0f));
    component->setLocalOffset(gmtl::Vec3f(1.0f, 2.0f, 3.0f));

    // The component asks for UPDATE only, so this event must leave the sound unmoved and
    // unstarted.
    agent->sendEvent(agent::AgentEvent::POST_UPDATE);
    EXPECT_EQ(sound->getPosition(), osg::Vec3d(0, 0, 0));
    EXPECT_FALSE(sound->isPlaying());

    update();
    const osg::Vec3d expected(11.0, -2.0, 5.0); // the offset unturned by the agent's quarter turn
    EXPECT_EQ(sound->getPosition(), expected);
    EXPECT_EQ(sourcePosition(*sound), osg::Vec3f(expected));
    ALfloat velocity[3] = {};
    alGetSourcefv(sound->sourceName(), AL_VELOCITY, velocity);
    EXPECT_EQ(osg::Vec3f(velocity[0], velocity[1], velocity[2]), osg::Vec3f(3.0f, 0.0f, -1.0f));
    EXPECT_TRUE(sound->isPlaying());
}

TEST_F(SoundComponentTest, PitchRisesWithSpeedUpToHalfAgainWhenAskedFor)
{
    // The third case has speed 5 from its components 3 and 4, giving 1 + 5/32 = 1.15625. Speed 16
    // meets the limit exactly, and speed 20 would give 1.625 without it.
    const struct
    {
        gmtl::Vec3f velocity;
        float pitch;
    } cases[] = {
        {gmtl::Vec3f(0, 0, 0), 1.0f},  {gmtl::Vec3f(8, 0, 0), 1.25f}, {gmtl::Vec3f(0, -3, 4), 1.15625f},
        {gmtl::Vec3f(0, 0, 16), 1.5f}, {gmtl::Vec3f(20, 0, 0), 1.5f},
    };
    osg::ref_ptr<ProbeSound> shifted = attach(true, true);
    for (const auto& c : cases)
    {
        // Only the velocity changes; the agent stays at the listener, so the source lives on and
        // its pitch can be read back.
        agent->setVelocity(c.velocity);
        update();
        EXPECT_FLOAT_EQ(shifted->getPitch(), c.pitch)
            << c.velocity[0] << " " << c.velocity[1] << " " << c.velocity[2];
        EXPECT_FLOAT_EQ(shifted->sourceFloat(AL_PITCH), c.pitch);
    }

    // Without the shift the pitch is the user's.
    agent = std::make_unique<agent::AgentNode>("still");
    osg::ref_ptr<ProbeSound> plain = attach(true, false);
    plain->setPitch(0.8f);
    agent->setVelocity(gmtl::Vec3f(20, 0, 0));
    update();
    EXPECT_FLOAT_EQ(plain->getPitch(), 0.8f);
}

TEST_F(SoundComponentTest, CullsByDistanceFromTheListener)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases at (3, 4, 0) and (3, 4.01, 0) give squared distances of 25 and about 25.08 against
    // a squared radius of 25, one on each side of the boundary. With the negative and the NaN
    // radius the sound sits right at the listener, so only the radius itself can be the reason for
    // the kill.
    const struct
    {
        const char* name;
        osg::Vec3f listener;
        float radius;
        gmtl::Vec3d position;
        bool kept;
    } cases[] = {
        {"inside", osg::Vec3f(0, 0, 0), 1.0f, gmtl::Vec3d(0.5, 0.0, 0.0), true},
        {"on the radius", osg::Vec3f(0, 0, 0), 5.0f, gmtl::Vec3d(3.0, 4.0, 0.0), true},
        {"beyond", osg::Vec3f(0, 0, 0), 5.0f, gmtl::Vec3d(3.0, 4.01, 0.0), false},
        {"default radius, 1 m from the origin", osg::Vec3f(0, 0, 0), 1.0f, gmtl::Vec3d(0.0, 0.0, 1.01),
         false},
        {"around a moved listener", osg::Vec3f(100, 50, 0), 2.0f, gmtl::Vec3d(101.0, 51.0, 0.0), true},
        {"far from a moved listener", osg::Vec3f(100, 50, 0), 2.0f, gmtl::Vec3d(0.0, 0.0, 0.0), false},
        {"radius 0 at the listener", osg::Vec3f(7, 7, 7), 0.0f, gmtl::Vec3d(7.0, 7.0, 7.0), true},
        {"radius 0 next to it", osg::Vec3f(7, 7, 7), 0.0f, gmtl::Vec3d(7.0, 7.0, 7.001), false},
        {"negative radius", osg::Vec3f(0, 0, 0), -1.0f, gmtl::Vec3d(0.0, 0.0, 0.0), false},
        {"radius not a number", osg::Vec3f(0, 0, 0), nan, gmtl::Vec3d(0.0, 0.0, 0.0), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        agent = std::make_unique<agent::AgentNode>(c.name);
        // The probe has a source from its construction on, so a case that is not kept shows that
        // the update deleted it.
        osg::ref_ptr<ProbeSound> looping = attach(true);
        agent->setPosition(c.position);
        // The listener belongs to the manager, which lives on through the loop, so each case must
        // set both position and radius anew.
        SoundManager::instance()->setListenerPosition(c.listener);
        SoundManager::instance()->setListenerRadius(c.radius);
        update();
        EXPECT_EQ(looping->hasSource(), c.kept);
        EXPECT_EQ(looping->isPlaying(), c.kept); // a looping sound starts by itself inside
    }
}

TEST_F(SoundComponentTest, LoopingSoundComesBackAfterLeavingTheRadius)
{
    osg::ref_ptr<ProbeSound> sound = attach(true);
    SoundManager::instance()->setListenerRadius(10.0f);
    // Set while there is a source; the rebuilt one must take it over from the member.
    sound->setGain(0.4f);
    update();
    ASSERT_TRUE(sound->isPlaying());

    sound->stop(); // cannot keep it quiet for longer than until the next update
    update();
    EXPECT_TRUE(sound->isPlaying());

    agent->setPosition(gmtl::Vec3d(20.0, 0.0, 0.0));
    update();
    EXPECT_FALSE(sound->hasSource());
    // There is no source at this moment, so the value is only stored. Reading it back from OpenAL
    // after the return shows that generateSource() applied it.
    sound->setPitch(1.3f);

    agent->setPosition(gmtl::Vec3d(2.0, 0.0, 0.0));
    update();
    // An assertion, because the source queries below need a source to ask.
    ASSERT_TRUE(sound->hasSource());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_FLOAT_EQ(sound->sourceFloat(AL_GAIN), 0.4f);
    EXPECT_FLOAT_EQ(sound->sourceFloat(AL_PITCH), 1.3f);
    EXPECT_EQ(sourcePosition(*sound), osg::Vec3f(2.0f, 0.0f, 0.0f));
}

TEST_F(SoundComponentTest, SoundThatDoesNotLoopPlaysOnlyWhenToldAndIsCutOffOutside)
{
    osg::ref_ptr<ProbeSound> sound = attach(false);
    SoundManager::instance()->setListenerRadius(10.0f);
    // Inside the radius, yet cull() starts looping sounds only.
    update();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(sound->hasPlayed());

    sound->play();
    update();
    EXPECT_TRUE(sound->isPlaying());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the 30 ms blip has ended
    update();
    EXPECT_FALSE(sound->isPlaying());
    // A sound that has run out keeps its source; it is distance that deletes it, not the end of
    // playing.
    EXPECT_TRUE(sound->hasSource());

    sound->play();
    // The update follows the play at once, well within the blip. The missing source below proves
    // that the sound was cut off, as one that had merely ended would still have it.
    agent->setPosition(gmtl::Vec3d(0.0, 20.0, 0.0));
    update();
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_FALSE(sound->hasSource());
    agent->setPosition(gmtl::Vec3d(0.0, 0.0, 0.0));
    update();
    EXPECT_FALSE(sound->hasSource()); // stays killed until it is played again
}

TEST_F(SoundComponentTest, ComponentWithoutOrWithAnUnloadableSoundIsHarmless)
{
    SoundLog log;
    auto* empty = new SoundComponent();
    agent->addComponent(empty);
    // update() returns at the null sound, before pitch, position or culling are touched.
    update();
    EXPECT_EQ(empty->getSound(), nullptr);

    auto* broken = new SoundComponent(testPath("missing-engine.wav"), true, true);
    broken->initialize();
    agent->addComponent(broken);
    SoundManager::instance()->setListenerRadius(10.0f);
    agent->setVelocity(gmtl::Vec3f(8, 0, 0));
    // Two updates, because a looping sound that is not playing is played again by each one. The
    // second must not load the file again.
    update();
    update();
    ASSERT_NE(broken->getSound(), nullptr);
    EXPECT_FALSE(broken->getSound()->isPlaying());
    // Pitch follows the speed even for a silent sound: 8/32 above 1.
    EXPECT_FLOAT_EQ(broken->getSound()->getPitch(), 1.25f);
    // The manager keeps 0 for the failed file and the sound keeps its source, so the load is tried
    // and logged once.
    EXPECT_EQ(log.count(logging::LEVEL_ERROR, "Failed to load sound "), 1);
    // The failed load is also the only error: setting up and playing a source without a buffer
    // adds none.
    EXPECT_EQ(log.messages(logging::LEVEL_ERROR).size(), 1u);
}
