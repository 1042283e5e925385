// Agent XML: the writer's form, the creation and modification passes, their events, bad input and round
// trips.
#include "agent/AgentNode.h"
#include "agent/ComponentFields.h"
#include "agent/GeometryComponent.h"
#include "agent/RigidBodyComponent.h"
#include "agent/VisualModelComponent.h"
#include "agent/tests/LogCapture.h"
#include "agent/tests/ModelWorldTest.h"
#include "agent/tests/TestComponentLibrary.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsWorld.h"
#include "platform/gmtl/Generate.h"
#include "platform/gmtl/MatrixOps.h"
#include "xml_parser/XMLNode.h"

#include <gtest/gtest.h>

#include <osg/Geode>
#include <osg/MatrixTransform>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

using namespace quorvis::agent;
using quorvis::agent::test::LogCapture;
using quorvis::dynamics::testing::FakeDynamicsBody;
using quorvis::dynamics::testing::FakeModel;
using quorvis::logging::LEVEL_ERROR;
using quorvis::logging::LEVEL_INFO;
using quorvis::logging::LEVEL_WARN;
using quorvis::xml_parser::XMLNode;

namespace
{

// The tests push agent XML in both directions: documents are built into agents, replayed onto
// existing agents with modifyWithXml, and written back with createXml. Results are read from the
// agent tree, from the captured log and from this journal, which EventLogComponent fills while the
// passes send their events. The journal is shared by the whole program, so the fixture empties it
// before each test. Tests with visual models first register fake models under a path in the
// fixture's world and loader, because the build looks them up by that path.
std::vector<std::string> eventJournal;

// Writes "<agent>:<event>" for the XML events; registered from this test program.
class EventLogComponent : public Component
{
public:
    const char* getClassName() override { return "EventLogComponent"; }
    // The assignment replaces whatever the list held, and only these two events are asked for, so
    // updates never add entries to the journal.
    bool getSupportedEvents(std::list<AgentEvent>& events) override
    {
        events = {AgentEvent::AGENT_CREATED, AgentEvent::AGENT_MODIFIED};
        return true;
    }
    void onAgentCreated() override { eventJournal.push_back(getAgentNode()->getName() + ":created"); }
    void onAgentModified() override { eventJournal.push_back(getAgentNode()->getName() + ":modified"); }
};
QUORVIS_REGISTER_COMPONENT(EventLogComponent);

// Takes ownership of the raw pointer the parser returns. A refused document gives null, which
// becomes an empty pointer that the tests can compare with nullptr.
std::unique_ptr<AgentNode> build(const std::string& text)
{
    return std::unique_ptr<AgentNode>(AgentNode::createFromXmlString(text));
}

// Uses the stream overload of createXml, which yields the text. The overload without arguments
// returns a node tree that the caller has to delete.
std::string written(AgentNode& agent)
{
    std::ostringstream os;
    agent.createXml(os);
    return os.str();
}

class AgentXmlTest : public quorvis::agent::test::ModelWorldTest
{
protected:
    // The base fixture is set up first. Without the clear, entries from an earlier test would stay
    // in the journal and break the exact comparisons.
    void SetUp() override
    {
        ModelWorldTest::SetUp();
        eventJournal.clear();
    }
};

// One transform, two components and one child make four elements, and the indexes 0 to 3 below
// depend on that order.
TEST_F(AgentXmlTest, WriterGivesTransformThenComponentsThenChildren)
{
    AgentNode agent("digger");
    agent.setPosition(gmtl::Vec3d(1, 2, 3));
    auto* model = new VisualModelComponent;
    model->setFilePath("a.osg");
    agent.addComponent(model);
    auto* unnamed = new GeometryComponent;
    agent.addComponent(unnamed);
    // An empty name makes the writer leave the attribute out instead of writing an empty one, for
    // agents as well as for components.
    agent.addChild(std::string());

    std::unique_ptr<XMLNode> tree(agent.createXml());
    EXPECT_EQ(tree->getName(), "AgentNode");
    EXPECT_EQ(tree->getAttributeValue("name"), "digger");
    ASSERT_EQ(tree->getNumChildren(), 4);
    XMLNode* transform = tree->getChild(0);
    EXPECT_EQ(transform->getName(), "Transform");
    EXPECT_EQ(transform->getChild("Translate")->getValue(), "1 2 3");
    // The rotation is written as x y z w, so an agent that was never turned gives 0 0 0 1, the
    // identity.
    EXPECT_EQ(transform->getChild("Rotate")->getValue(), "0 0 0 1");
    XMLNode* component = tree->getChild(1);
    EXPECT_EQ(component->getAttributeValue("class"), "VisualModelComponent");
    // Nothing here set this name. A VisualModelComponent starts out named after its class, while
    // the GeometryComponent below starts with an empty name and so gets no attribute.
    EXPECT_EQ(component->getAttributeValue("name"), "VisualModelComponent");
    ASSERT_EQ(component->getNumChildren(), 1);
    EXPECT_EQ(component->getChild(0)->getAttributeValue("name"), "filePath");
    EXPECT_EQ(component->getChild(0)->getAttributeValue("value"), "a.osg");
    EXPECT_FALSE(tree->getChild(2)->hasAttribute("name")) << "an unnamed component";
    EXPECT_EQ(tree->getChild(2)->getNumChildren(), 0);
    EXPECT_EQ(tree->getChild(3)->getName(), "AgentNode");
    EXPECT_FALSE(tree->getChild(3)->hasAttribute("name")) << "an unnamed agent";

    // The tree cannot show the order of the attributes or the quoting, so the text form is checked
    // separately: class comes before name, both in double quotes.
    const std::string text = written(agent);
    EXPECT_NE(text.find("<Component class=\"VisualModelComponent\" name=\"VisualModelComponent\">"),
              std::string::npos)
        << text;
}

// The same document goes through both passes. Creation makes the components and sends the created
// event but leaves the position at 0 0 0; modification then moves the agent to 5 0 0 and looks for
// the components by name before it makes new ones.
TEST_F(AgentXmlTest, CreationPassIgnoresTransformsAndModificationPassAppliesThem)
{
    const std::string document = "<AgentNode name=\"box\">"
                                 "<Transform><Translate>5 0 0</Translate><Rotate>0 0 0 1</Rotate></Transform>"
                                 "<Component class=\"RigidBodyComponent\" name=\"RigidBodyComponent\"/>"
                                 "<Component class=\"JointComponent\"/>"
                                 "<Component class=\"EventLogComponent\" name=\"log\"/>"
                                 "</AgentNode>";
    std::unique_ptr<AgentNode> agent = build(document);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->getName(), "box");
    EXPECT_EQ(agent->getOsgTransform()->getName(), "AgentNode MatTrans ");
    EXPECT_EQ(agent->getPosition(), gmtl::Vec3d(0, 0, 0));
    EXPECT_NE(agent->getComponent("JointComponent"), nullptr) << "named after its class";
    EXPECT_EQ(eventJournal, std::vector<std::string>{"box:created"});

    auto* body = new FakeDynamicsBody;
    dynamic_cast<RigidBodyComponent*>(agent->getComponent("RigidBodyComponent"))->setBody(body);
    // Handing the body to the component may already have recorded calls. Clearing them leaves only
    // what the modification pass causes.
    body->calls.clear();
    agent->modifyWithXml(document);
    EXPECT_EQ(agent->getPosition(), gmtl::Vec3d(5, 0, 0));
    // Moving the agent reaches its body as three calls in this order. The comparison is exact, so
    // an extra or reordered call fails the test.
    EXPECT_EQ(body->calls, (std::vector<std::string>{"setTransform", "setPosition", "setRotation"}));
    // gmtl stores matrices by column, so element 12 is the x part of the translation, here the 5
    // from the document.
    EXPECT_EQ(body->transform.mData[12], 5.0);
    EXPECT_NE(agent->getComponent("JointComponent"), nullptr);
    int joints = 0;
    // The comparison gives 0 or 1 for each component, so the sum is the number of joints: one from
    // the creation pass and one from the modification pass.
    agent->visitComponents([&](Component* c)
                           { joints += std::string(c->getClassName()) == "JointComponent"; });
    EXPECT_EQ(joints, 2) << "an element without a name adds a component every time";
    // The single modified entry also shows that the named log component was found again. A second
    // one would have written the entry twice.
    EXPECT_EQ(eventJournal, (std::vector<std::string>{"box:created", "box:modified"}));
}

// While the creation pass builds the excavator, its visual model loads bodies as child agents and
// runs the modification pass over the same document. That pass must meet the boom the model has
// just made and modify it, not add another.
TEST_F(AgentXmlTest, VisualModelStartsTheModificationPassDuringTheBuild)
{
    // The fake model has no joints and one body called boom, so loading it gives the excavator a
    // child agent of that name. The stick exists only in the document.
    world.models["excavator.dae"] = FakeModel{{}, {"boom"}};
    loader.models["excavator.dae"] = new osg::Group;
    const std::string document =
        "<AgentNode name=\"excavator\">"
        "<Component class=\"EventLogComponent\" name=\"log\"/>"
        "<Transform><Translate>1 2 3</Translate><Rotate>0 0 1 0</Rotate></Transform>"
        "<Component class=\"VisualModelComponent\" name=\"VisualModelComponent\">"
        "<field name=\"filePath\" value=\"excavator.dae\"/></Component>"
        "<AgentNode name=\"boom\"><Component class=\"EventLogComponent\" name=\"log\"/>"
        "</AgentNode>"
        "<AgentNode name=\"stick\"><Component class=\"EventLogComponent\" name=\"log\"/>"
        "</AgentNode>"
        "</AgentNode>";
    std::unique_ptr<AgentNode> agent = build(document);
    ASSERT_NE(agent, nullptr);
    // Creation alone would leave the agent at the origin, so this position proves that the
    // modification pass ran inside the build, although the transform stands before the visual
    // model in the document.
    EXPECT_EQ(agent->getPosition(), gmtl::Vec3d(1, 2, 3)) << "the transform is applied";
    std::vector<std::string> children;
    for (AgentNode* child : agent->getChildren())
        children.push_back(child->getName());
    // Two children and no more: the stick is added by the modification pass, and the creation pass
    // does not add the remaining elements again afterwards.
    EXPECT_EQ(children, (std::vector<std::string>{"boom", "stick"}))
        << "boom, made by the model, is modified";
    EXPECT_NE(agent->getChild("boom")->getRigidBody(), nullptr);
    // The stick is missing when the modification pass reaches it, so it is created and gets its
    // created event first. The modified event then goes through the tree, parent before children,
    // and the created event follows the same way when the build ends. The stick therefore sees
    // created twice.
    EXPECT_EQ(eventJournal, (std::vector<std::string>{"stick:created", "excavator:modified", "boom:modified",
                                                      "stick:modified", "excavator:created", "boom:created",
                                                      "stick:created"}));

    // Without the instance name the pass finds no component of that name and makes a second one.
    std::string unnamed = document;
    // The searched text starts with the attribute name, so the class attribute holding the same
    // word stays in place.
    unnamed.replace(unnamed.find(" name=\"VisualModelComponent\""),
                    std::string(" name=\"VisualModelComponent\"").size(), "");
    agent = build(unnamed);
    int models = 0;
    agent->visitComponents([&](Component* c)
                           { models += std::string(c->getClassName()) == "VisualModelComponent"; });
    // Exactly two also means that the second component does not start yet another pass, which
    // would add a third.
    EXPECT_EQ(models, 2);
}

// A geometry component is bound to the model node that carries its agent's name, or to the whole
// model when there is none. Only the modification pass binds, so what is visible after the build
// depends on which pass made the agent.
TEST_F(AgentXmlTest, GeometryComponentsTakeTheirPartOfTheNearestVisualModel)
{
    osg::ref_ptr<osg::Group> model = new osg::Group;
    // The offset of 4 is there to be lost: after binding, the part's matrix must be the identity.
    // The reference held here keeps the part alive while it changes parents.
    osg::ref_ptr<osg::MatrixTransform> boomPart = new osg::MatrixTransform(osg::Matrixd::translate(4, 0, 0));
    boomPart->setName("boom");
    boomPart->addChild(new osg::Geode);
    model->addChild(boomPart.get());
    loader.models["machine.dae"] = model;
    world.models["machine.dae"] = FakeModel{{}, {"boom"}};
    const std::string document =
        "<AgentNode name=\"machine\">"
        "<Component class=\"VisualModelComponent\" name=\"VisualModelComponent\">"
        "<field name=\"filePath\" value=\"machine.dae\"/></Component>"
        "<AgentNode name=\"boom\"><Component class=\"GeometryComponent\" name=\"g\"/></AgentNode>"
        "<AgentNode name=\"cab\"><Component class=\"GeometryComponent\" name=\"g\"/></AgentNode>"
        "</AgentNode>";
    std::unique_ptr<AgentNode> agent = build(document);
    ASSERT_NE(agent, nullptr);
    // The boom agent came from the model's body, so the modification pass inside the build found
    // it and bound its geometry already.
    osg::ref_ptr<osg::Transform> boom = agent->getChild("boom")->getOsgTransform();
    ASSERT_EQ(boom->getNumChildren(), 1u);
    EXPECT_EQ(boom->getChild(0), boomPart.get());
    // If the part kept its matrix, its offset of 4 would be added to the placement of the agent it
    // now hangs under.
    EXPECT_TRUE(boomPart->getMatrix().isIdentity()) << "the part's own placement is reset";
    osg::ref_ptr<osg::Transform> cab = agent->getChild("cab")->getOsgTransform();
    EXPECT_EQ(cab->getNumChildren(), 0u) << "made by the creation pass, which binds nothing";
    // The cab now exists, so this pass modifies it and binds its geometry. The boom is bound a
    // second time and must still have one child.
    agent->modifyWithXml(document);
    ASSERT_EQ(cab->getNumChildren(), 1u);
    EXPECT_EQ(cab->getChild(0), model.get()) << "no part of its name: the whole model";
    EXPECT_EQ(boom->getNumChildren(), 1u);

    LogCapture log;
    // Neither this agent nor a parent has a visual model, so binding has nothing to search. The
    // component has no name in the document and is found below under its class name.
    std::unique_ptr<AgentNode> orphan = build("<AgentNode name=\"o\"><Component class=\"GeometryComponent\"/>"
                                              "<Component class=\"JointComponent\"/></AgentNode>");
    // The creation pass does not bind geometry; the modification pass does.
    orphan->modifyWithXml(
        std::string("<AgentNode><Component class=\"GeometryComponent\" name=\"GeometryComponent\"/>"
                    "</AgentNode>"));
    EXPECT_EQ(log.messages("agent", LEVEL_ERROR),
              std::vector<std::string>{
                  "Failed to find VisualModelComponent thats corresponds to GeometryComponent"});

    // A visual model whose file is missing ends the pass at the geometry component.
    log.clear();
    // The failed load leaves the visual model without a node, so the geometry component after it
    // cannot be bound. The pass stops there, and neither the joint nor the child agent that follow
    // are made, yet the build still returns the agent.
    std::unique_ptr<AgentNode> broken =
        build("<AgentNode name=\"b\">"
              "<Component class=\"VisualModelComponent\" name=\"VisualModelComponent\">"
              "<field name=\"filePath\" value=\"missing.osg\"/></Component>"
              "<Component class=\"GeometryComponent\" name=\"g\"/>"
              "<Component class=\"JointComponent\" name=\"after\"/>"
              "<AgentNode name=\"later\"/></AgentNode>");
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getComponent("after"), nullptr);
    EXPECT_EQ(broken->getChild("later"), nullptr);
    const auto errors = log.messages("agent", LEVEL_ERROR);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Could not load model missing.osg"), errors.end());
    EXPECT_EQ(errors.size(), 2u) << "the missing file and the stop are logged";
}

// Missing numbers are filled from 0 0 0 and 0 0 0 1, and surplus ones are ignored. A text that is
// refused leaves the whole transform alone, even when its other half is valid.
TEST_F(AgentXmlTest, TransformTextsFillWhatIsMissingAndRefuseWhatIsNoNumber)
{
    struct Case
    {
        const char* translate;
        const char* rotate;
        gmtl::Vec3d position;
        // When false, position holds the starting place and one warning is expected.
        bool applied;
    };
    // The text 7 gives 7 0 0, and the 99 and the 5 in the third row are dropped. One plus sign is
    // accepted but not a sign pair, nan and inf are refused although they name floating point
    // values, and a rotation of four zeros is refused because it has no direction.
    const Case cases[] = {
        {"7", "0 0 0 1", {7, 0, 0}, true},
        {"", "0 0 0 1", {0, 0, 0}, true},
        {"1\t2\n 3 99", "0 0 0 1 5", {1, 2, 3}, true},
        {"1 2 3", "0 0 0", {1, 2, 3}, true}, // w stays 1
        {"+1 -2 +.5", "+0 0 0 +1", {1, -2, 0.5}, true},
        {"+-1 0 0", "0 0 0 1", {9, 9, 9}, false},
        {"nan 0 0", "0 0 0 1", {9, 9, 9}, false},
        {"1 two 3", "0 0 0 1", {9, 9, 9}, false},
        {"1 2 3", "0 0 0 0", {9, 9, 9}, false},
        {"inf 0 0", "0 0 0 1", {9, 9, 9}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.translate) + " / " + c.rotate);
        AgentNode agent("placed");
        // Starting away from the origin separates a refused transform, which stays at 9 9 9, from
        // an empty translation, which really moves the agent to 0 0 0.
        agent.setPosition(gmtl::Vec3d(9, 9, 9));
        LogCapture log;
        agent.modifyWithXml(std::string("<AgentNode><Transform><Translate>") + c.translate +
                            "</Translate><Rotate>" + c.rotate + "</Rotate></Transform></AgentNode>");
        EXPECT_EQ(agent.getPosition(), c.position);
        EXPECT_EQ(log.messages("agent", LEVEL_WARN).size(), c.applied ? 0u : 1u);
        if (c.applied)
        {
            // Every accepted row describes the identity rotation, so one expected value serves
            // them all.
            EXPECT_EQ(agent.getRotation(), gmtl::Quat<double>(0, 0, 0, 1));
        }
    }
}

TEST_F(AgentXmlTest, BadInputIsSkippedOrRefusedWithAMessage)
{
    LogCapture log;
    EXPECT_EQ(build("<Agent name=\"x\"/>"), nullptr);
    EXPECT_TRUE(log.messages("agent", LEVEL_ERROR).empty()) << "a root of another name is no error";

    // An unclosed element, an empty text, plain text and a wrong end tag: each must give null and,
    // unlike a foreign root, at least one error.
    for (const char* broken : {"<AgentNode name=\"x\"><Component class=\"JointComponent\">", "", "not xml",
                               "<AgentNode name=\"x\"></AgentNod>"})
    {
        log.clear();
        EXPECT_EQ(build(broken), nullptr) << broken;
        EXPECT_FALSE(log.messages("agent", LEVEL_ERROR).empty()) << broken;
    }
    std::istringstream truncated("<AgentNode name=\"x\"><AgentNode name=\"y\">");
    EXPECT_EQ(AgentNode::createFromXml(truncated), nullptr);
    EXPECT_TRUE(eventJournal.empty());

    log.clear();
    // AllFieldsComponent comes from this library. Without it the document below would log further
    // errors and the exact comparison would fail.
    ASSERT_TRUE(test::loadTestComponentLibrary());
    std::unique_ptr<AgentNode> agent =
        build("<AgentNode name=\"a\">"
              "<Component class=\"NoSuchClass\" name=\"n\"/>"
              "<Component class=\"AllFieldsComponent\" name=\"f\">"
              "<field name=\"nope\" value=\"1\"/><field name=\"count\" value=\"4\"/>"
              "</Component><Unknown/></AgentNode>");
    ASSERT_NE(agent, nullptr);
    // The unknown class is reported twice, once by the component creation and once by the agent,
    // and the pass goes on to the next element. The unknown field and the unknown element log no
    // error.
    EXPECT_EQ(log.messages("agent", LEVEL_ERROR),
              (std::vector<std::string>{"Error creating component NoSuchClass from xml",
                                        "AgentNode a could not add a component from XML"}));
    EXPECT_EQ(agent->getComponent("f")->getAsString("count"), "4");
    // These messages are written before the outcome is known, so the class that cannot be created
    // and the field that does not exist appear here too.
    const auto infos = log.messages("agent", LEVEL_INFO);
    for (const char* info :
         {"Creating AgentNode(a)", "Creating Component NoSuchClass", "Creating Component AllFieldsComponent",
          "Component(AllFieldsComponent).nope=1", "Component(AllFieldsComponent).count=4"})
        EXPECT_NE(std::find(infos.begin(), infos.end(), info), infos.end()) << info;

    eventJournal.clear();
    AgentNode target("t");
    target.addComponent(new EventLogComponent);
    target.modifyWithXml(std::string("<Other name=\"renamed\"/>"));
    // A root of another name is not applied, so its name attribute does not rename the agent.
    EXPECT_EQ(target.getName(), "t");
    EXPECT_EQ(eventJournal, std::vector<std::string>{"t:modified"}) << "sent even for another root";
    target.modifyWithXml(std::string("<AgentNode"));
    EXPECT_EQ(eventJournal.size(), 1u) << "a document that does not parse sends nothing";
}

// Has xmllint confirm that the text is well formed, as a second opinion independent of this
// parser. The temporary stream closes at the end of its statement, so the file is complete before
// the command reads it. The check also fails when xmllint is not installed. The text is returned
// unchanged so that calls can be chained.
std::string saveAndCheck(const std::string& text, const std::string& path)
{
    std::ofstream(path) << text;
    const std::string command = "xmllint --noout " + path;
    EXPECT_EQ(std::system(command.c_str()), 0) << text;
    return text;
}

// The first document is read and written, and the result is read and written again. The two
// written texts are compared, not the first document, because the writer has its own form for
// numbers.
TEST_F(AgentXmlTest, RoundTripKeepsEveryValueExactly)
{
    ASSERT_TRUE(test::loadTestComponentLibrary());
    // The values are ones that are easily damaged: markup characters, text outside ASCII, 0.1 with
    // no exact binary form, very small and very large numbers, and a mask above the signed 32-bit
    // range. Tab and newline are given as character references because XML turns the plain
    // characters into spaces inside attributes.
    const std::string document =
        "<AgentNode name=\"Bagger &amp; Söhne &lt;1&gt; &quot;x&quot;\">"
        "<Transform><Translate>123456.789012345 -0.1 1e-9</Translate>"
        "<Rotate>0.18257418583505536 0.3651483716701107 0.5477225575051661 "
        "0.7302967433402214</Rotate></Transform>"
        "<Component class=\"AllFieldsComponent\" name=\"fields &amp; more\">"
        "<field name=\"flag\" value=\"true\"/><field name=\"count\" value=\"-12\"/>"
        "<field name=\"mask\" value=\"4000000000\"/><field name=\"gain\" value=\"0.1\"/>"
        "<field name=\"mass\" value=\"1234.56789012345678\"/>"
        "<field name=\"label\" value=\"a &lt;b&gt; &amp; &quot;c&quot; 'd' é—日本&#9;x&#10;y\"/></Component>"
        "<AgentNode name=\"child\"><Transform><Translate>1 2 3</Translate><Rotate>0 0 0 "
        "1</Rotate></Transform>"
        "<Component class=\"JointComponent\" name=\"hinge\"/>"
        "<AgentNode name=\"grandchild\"><Transform><Translate>0.3 0 -7e+20</Translate>"
        "<Rotate>1 0 0 0</Rotate></Transform></AgentNode></AgentNode>"
        "</AgentNode>";
    // Creation ignores transforms, so the same text is applied a second time. Every component and
    // child in it has a name and is found again instead of being doubled.
    auto readAsBuilt = [](const std::string& text)
    {
        std::unique_ptr<AgentNode> agent = build(text);
        EXPECT_NE(agent, nullptr);
        agent->modifyWithXml(text);
        return agent;
    };
    std::unique_ptr<AgentNode> first = readAsBuilt(document);
    const std::string second = saveAndCheck(written(*first), "agent_round_trip_2.xml");
    std::unique_ptr<AgentNode> reread = readAsBuilt(second);
    const std::string third = saveAndCheck(written(*reread), "agent_round_trip_3.xml");
    EXPECT_EQ(second, third);

    EXPECT_EQ(reread->getName(), "Bagger & Söhne <1> \"x\"");
    EXPECT_EQ(reread->getPosition(), gmtl::Vec3d(123456.789012345, -0.1, 1e-9));
    EXPECT_EQ(reread->getRotation(), gmtl::Quat<double>(0.18257418583505536, 0.3651483716701107,
                                                        0.5477225575051661, 0.7302967433402214));
    EXPECT_EQ(reread->getRotation(), first->getRotation());
    EXPECT_EQ(reread->getMatrix(), first->getMatrix());
    AgentNode* grandchild = reread->getChild("child")->getChild("grandchild");
    ASSERT_NE(grandchild, nullptr);
    EXPECT_EQ(grandchild->getPosition(), gmtl::Vec3d(0.3, 0, -7e20));
    Component* fields = reread->getComponent("fields & more");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->getAsString("label"), "a <b> & \"c\" 'd' é—日本\tx\ny");
    // The document gives 18 digits and 16 come back, the last one rounded up from 6 to 7.
    EXPECT_EQ(fields->getAsString("mass"), "1234.567890123457");
    EXPECT_EQ(fields->getAsString("mask"), "4000000000");
    EXPECT_EQ(fields->getAsString("gain"), "0.1");
    std::remove("agent_round_trip_2.xml");
    std::remove("agent_round_trip_3.xml");
}

} // namespace
