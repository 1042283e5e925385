// A sound component read from agent XML by its class name plays from its fields, and writes them back.
#include "agent/AgentNode.h"
#include "sound/SoundComponent.h"
#include "sound/SoundManager.h"
#include "sound/tests/ToneFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

using namespace quorvis;
using namespace quorvis::sound;
using namespace quorvis::sound::test;

// The whole path runs in one test: XML text to node, node to component, component to sound, then
// the node's state back to XML.
TEST(SoundComponentXml, BuiltByClassNameWithItsFieldsAndWrittenBack)
{
    const std::string tone = writeTone("xml-engine.wav", 110.0, 0.5);
    const std::string document = "<AgentNode name=\"cab\">"
                                 "<Component class=\"SoundComponent\" name=\"EngineSound\">"
                                 "<field name=\"filePath\" value=\"" +
                                 tone +
                                 "\"/>"
                                 "<field name=\"looping\" value=\"true\"/>"
                                 "<field name=\"velocityPitchShift\" value=\"true\"/>"
                                 "</Component>"
                                 "</AgentNode>";
    {
        // The inner scope ends the node, its component and the sound reference before the manager
        // is killed below.
        std::unique_ptr<agent::AgentNode> cab(agent::AgentNode::createFromXmlString(document));
        ASSERT_NE(cab, nullptr);
        auto* engine = dynamic_cast<SoundComponent*>(cab->getComponent("EngineSound"));
        ASSERT_NE(engine, nullptr);
        const osg::ref_ptr<Sound> sound = engine->getSound();
        ASSERT_NE(sound, nullptr); // the reader initialises what it makes
        EXPECT_TRUE(sound->isLooping());

        // The event makes the component apply its fields: the sound starts without a direct play
        // call. Its pitch goes from the usual 1.0 to 1.25 at speed 8.
        cab->setVelocity(gmtl::Vec3f(8.0f, 0.0f, 0.0f));
        cab->sendEvent(agent::AgentEvent::UPDATE);
        EXPECT_TRUE(sound->isPlaying());
        EXPECT_FLOAT_EQ(sound->getPitch(), 1.25f);

        std::ostringstream written;
        cab->createXml(written);
        // Each field is looked for separately, so their order is free, but within a field the name
        // must come directly before the value.
        for (const std::string& field :
             {"name=\"filePath\" value=\"" + tone + "\"", std::string("name=\"looping\" value=\"true\""),
              std::string("name=\"velocityPitchShift\" value=\"true\"")})
            EXPECT_NE(written.str().find(field), std::string::npos) << field << "\n" << written.str();
    }
    SoundManager::kill();
}
