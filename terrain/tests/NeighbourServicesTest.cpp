// The services of the foundation, scene utilities, agent framework, physics, sound and DIS that the
// terrain uses, called as the terrain calls them: a signature that drifts fails to compile here.
#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "agent/Input.h"
#include "agent/RigidBodyComponent.h"
#include "agent/VirtualInput.h"
#include "dis/DISInterface.h"
#include "dis/DISThread.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics/DynamicsUserData.h"
#include "dynamics/DynamicsWorld.h"
#include "logging/LogListener.h"
#include "logging/Logger.h"
#include "logging/testing/LogCapture.h"
#include "platform/dynamics_utils/DynamicsApiLoader.h"
#include "platform/pdu/DIS_Logger_Playback.h"
#include "platform/pdu/DIS_Logger_Record.h"
#include "platform/pdu/KException.h"
#include "platform/pdu/PDU_Factory.h"
#include "platform/pdu/Scaled_Height_Map_PDU.h"
#include "platform/pdu/Soil_Attribute_Map_PDU.h"
#include "sceneutils/BubbleUpTransform.h"
#include "sceneutils/CalculateBoundingBox.h"
#include "sceneutils/FindNodeVisitor.h"
#include "sceneutils/ForceTextureFilter.h"
#include "sceneutils/GetDirt.h"
#include "sceneutils/OptimizeBatches.h"
#include "sceneutils/SceneHelpers.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "sound/Sound.h"
#include "utils/CoordConverter.h"
#include "utils/CoreConfiguration.h"
#include "utils/OptionString.h"
#include "utils/Stopwatch.h"
#include "xml_parser/XMLHandler.h"
#include "xml_parser/XMLNode.h"
#include "xml_parser/XMLNodeCreator.h"

#include <osg/Geode>
#include <osg/ShapeDrawable>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

class SectionReader : public xml_parser::XMLHandler
{
public:
    SectionReader() : xml_parser::XMLHandler("/config/terrain") {}
    void setData() override
    {
        tags = getTagCount("/config/terrain/entry");
        getAttributeString("/config/terrain/entry", "name", name, 1);
        getData("/config/terrain/entry", text, 0);
        children = getNumChildTagsWithName("/config/terrain", "entry", 0);
    }
    int tags = 0;
    unsigned children = 0;
    std::string name, text;
};

TEST(NeighbourServicesTest, Foundation)
{
    logging::Logger* logger = logging::Logger::instance();
    log4cpp::Category* category = logger->getCategory("terrain", true);
    if (logger->isEnabled(category, logging::LEVEL_DEBUG))
        logger->log(category, logging::LEVEL_DEBUG, __FILE__, __LINE__, "services");

    utility::Stopwatch watch;
    watch.start();
    watch.stop();
    EXPECT_GE(watch.getLastSampleTime(), 0.0);
    EXPECT_GE(watch.restart(), 0.0);

    utility::CoreConfiguration::setRootPath("/tmp/quorvis-root/");
    EXPECT_EQ(utility::CoreConfiguration::getRootPath(), "/tmp/quorvis-root/");
    EXPECT_EQ(utility::CoreConfiguration::getScenarioPath(), "/tmp/quorvis-root/scenario/");
    EXPECT_FALSE(utility::CoreConfiguration::getImagePath().empty());
    EXPECT_FALSE(utility::CoreConfiguration::getSoundPath().empty());
    utility::CoreConfiguration::getDecalPath();

    utility::OptionString options("");
    options.addOption("preserveFace");
    options.setOption("localOriginLat", 35.123456789012345);
    EXPECT_EQ(options.createOptionString(), "localOriginLat=35.1234567890123;preserveFace;");

    double lat = 0, lon = 0, h = 0;
    utility::CoordConverter::convertGccToGdc(6378137.0, 0.0, 0.0, lat, lon, h);
    EXPECT_NEAR(lat, 0.0, 1e-9);
    unsigned zone = 0;
    char hemisphere = 0;
    double easting = 0, northing = 0;
    utility::CoordConverter::convertGdcToUtm(46.5, 7.25, zone, hemisphere, easting, northing);
    EXPECT_EQ(zone, 32u);
    utility::CoordConverter::convertUtmToGdc(zone, hemisphere, easting, northing, lat, lon);
    EXPECT_NEAR(lat, 46.5, 1e-6);
    EXPECT_FALSE(utility::CoordConverter::convertUtmToMgrs(easting, northing, zone, hemisphere, 5).empty());
    unsigned mgrsZone = 0;
    std::string error;
    EXPECT_FALSE(utility::CoordConverter::convertMgrsToUtm(32, 'T', "32TLS1234567890123", mgrsZone, easting,
                                                           northing, error));

    SectionReader reader;
    std::istringstream section(
        "<config><terrain><entry name='a'>first</entry><entry name='b'/></terrain></config>");
    xml_parser::XMLNodeCreator creator;
    std::istringstream document("<terrain name='t'><files/></terrain>");
    creator.parse(document);
    std::unique_ptr<xml_parser::XMLNode> root(creator.getRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getAttributeValue("name"), "t");
    EXPECT_NE(root->getChild("files", true), nullptr);
    EXPECT_EQ(root->getNumChildren(), 1);

    // The terrain's configuration tree: built, written and read back.
    xml_parser::XMLNode written("terrain", nullptr);
    written.setAttribute("name", "demo");
    written.addChild("files")->addChild(new xml_parser::XMLNode("file", nullptr))->setValue("a.osgb");
    std::ostringstream xml;
    written.asXML(xml, 0);
    std::istringstream reread(xml.str());
    xml_parser::XMLNodeCreator rereader;
    ASSERT_TRUE(rereader.parse(reread));
    std::unique_ptr<xml_parser::XMLNode> copy(rereader.getRoot());
    std::string name;
    EXPECT_TRUE(copy->getAttributeValueString("name", name));
    EXPECT_EQ(name, "demo");
    EXPECT_EQ(copy->getChild(0)->getChild("file", true)->getValue(), "a.osgb");
    EXPECT_FALSE(copy->getAttributeValueString("missing", name));

    // Reconfiguring the facade reaches its listeners.
    logging::testing::LogCapture capture({"terrain"});
    std::istringstream properties("log4cpp.rootCategory=WARN\n");
    logger->refreshProperties(properties);
    EXPECT_TRUE(logger->isEnabled(logger->getCategory("terrain", true), logging::LEVEL_WARN));
}

TEST(NeighbourServicesTest, SceneUtilities)
{
    osg::ref_ptr<osg::Group> group = new osg::Group;
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName("box");
    geode->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(5000, 0, 0), 1.0f)));
    group->addChild(geode.get());

    sceneutils::FindNodeVisitor find("box");
    group->accept(find);
    EXPECT_EQ(find.getFirst(), geode.get());
    EXPECT_TRUE(sceneutils::CalculateBoundingBox::process(*group).valid());
    sceneutils::ForceTextureFilter filter(osg::Texture::LINEAR_MIPMAP_LINEAR);
    group->accept(filter);
    sceneutils::ShaderGenerator::instance()->process(group.get(), false, true, true, true);

    osg::ref_ptr<sceneutils::SimpleGeometryGenerator> lines = new sceneutils::SimpleGeometryGenerator;
    lines->setLineThinkness(2.0f);
    lines->addLine(osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec4(1, 1, 1, 1));
    lines->addTriangle(osg::Vec3(0, 0, 0), osg::Vec3(1, 0, 0), osg::Vec3(0, 1, 0), osg::Vec4(1, 0, 0, 1));
    lines->bubbleUpTransform();
    lines->clear();
    sceneutils::makeWireframe(lines->getOrCreateStateSet(), osg::Vec4f(1, 1, 1, 1), 2.0f);
    osg::ref_ptr<osg::Program> program = new osg::Program;
    sceneutils::reloadShader("shaders/clump.frag", osg::Shader::FRAGMENT, program);

    sceneutils::BubbleUpTransform bubble;
    osg::ref_ptr<osg::Group> recentred = bubble.createTransformForGeodes(group, 1000.0);
    EXPECT_TRUE(recentred.valid());
    sceneutils::OptimizeBatches optimize;
    optimize.setMaxTransformMagnitudeToFlatten(10000.0);
    optimize.setUnspatializeRadius(0.0);
    optimize.process(group.get());
    osg::ref_ptr<osg::Node> dirt(
        sceneutils::GetDirt(0.5, nullptr, nullptr, nullptr, program, 0.2f, 0.4f, 0.4f, 0.1f, 0.0f));
    EXPECT_TRUE(dirt.valid());
}

TEST(NeighbourServicesTest, AgentsAndPhysics)
{
    std::unique_ptr<dynamics::DynamicsWorld> world(
        dynamics_utils::DynamicsApiLoader::createDynamicsWorld("quorvis_dynamics_bullet", 1.0f, 2.0f, 3.0f));
    ASSERT_NE(world, nullptr);
    world->setOrigin(gmtl::Vec3d(4, 5, 6));
    EXPECT_EQ(world->getOrigin(), gmtl::Vec3d(4, 5, 6));

    auto root = std::make_unique<agent::AgentNode>("root");
    agent::AgentFactory::setRootAgent(root.get());
    EXPECT_EQ(agent::AgentFactory::getRootAgent(), root.get());
    agent::AgentNode* terrainAgent = agent::AgentNode::getAgentNode("root")->getOrAddChild("Terrain");
    auto* rigid = dynamic_cast<agent::RigidBodyComponent*>(terrainAgent->addComponent("RigidBodyComponent"));
    ASSERT_NE(rigid, nullptr);

    dynamics::DynamicsHeightFieldBody* field = world->createHeightField();
    ASSERT_NE(field, nullptr);
    world->addBody(field->asBody(), short(2), short(65535));
    field->asBody()->setFriction(0.8f);
    std::vector<float> samples(16, 0.0f);
    dynamics::DynamicsCollisionShape* shape = field->addPage(nullptr, gmtl::Vec3d(0, 0, 0), gmtl::Vec2f(4, 4),
                                                             gmtl::Vec2i(4, 4), samples.data(), 0.0f, 0.0f);
    ASSERT_NE(shape, nullptr);
    shape->setRange(0.0f, 1.0f);
    field->asBody()->updateAabb();
    field->deletePage(shape);
    delete shape;
    world->removeBody(field->asBody());
    rigid->setBody(field->asBody());

    dynamics::DynamicsBody* clump = world->createClump(nullptr, 0.06f, 7.0f, 0.0f);
    ASSERT_NE(clump, nullptr);
    clump->setPosition(gmtl::Vec3d(0, 0, 1));
    clump->setVelocity(gmtl::Vec3f(0, 0, 0));
    clump->setRotation(gmtl::Quatd());
    clump->setAngularVelocity(gmtl::Vec3f(0, 0, 1));
    clump->setFriction(0.5f);
    clump->setRestitution(0.1f);
    clump->setDamping(0.2f, 0.3f);
    clump->setGravity(world->getGravity());
    clump->setEnableDeactivation(false);
    EXPECT_FLOAT_EQ(clump->getMass(), 0.1f);
    clump->activate();
    delete clump;

    // The pick handler reads the mouse buttons by their codes.
    agent::Input* input = agent::Input::instance();
    input->pressButton("mouse 1");
    EXPECT_TRUE(input->wasButtonCodePressed("mouse 1"));
    input->update();
    input->releaseButton("mouse 1");
    EXPECT_TRUE(input->wasButtonCodeReleased("mouse 1"));
    input->update();

    agent::AgentNode* child = root->addChild("dust");
    child->setPosition(gmtl::Vec3d(1, 2, 3));
    EXPECT_EQ(child->getComponent("ParticleEffectComponent"), nullptr);
    agent::AgentNode::dynamicsWorld = agent::AgentNode::dynamicsWorld; // written by the terrain only
    agent::AgentFactory::setRootAgent(nullptr);
    root.reset();
}

TEST(NeighbourServicesTest, SoundAndDis)
{
    osg::ref_ptr<sound::Sound> sound = new sound::Sound("missing.wav", true);
    sound->setGain(0.5f);
    sound->setPitch(1.2f);
    sound->setMinGain(0.0f);
    sound->setMaxGain(1.0f);
    sound->fadeGainUp();
    EXPECT_FALSE(sound->isPlaying());

    dis::DISInterface* dis = dis::DISInterface::instance();
    ASSERT_FALSE(dis->isEnabled()) << "nothing is sent below";
    dis->isSoilServerMode();
    dis->isStandAloneSoilServer();
    EXPECT_EQ(dis->getSendPagesTimeout(), 0.0f);
    EXPECT_EQ(dis->getHeightMapDecalCacheLimit(), 5);
    EXPECT_EQ(dis->getHeightMapDecalColorScale(), 15.0f);
    dis->sendDigUpdate(2, 2, 0.01f, gmtl::Vec3d(), gmtl::Vec3d(), gmtl::Vec3d(), {1, 2, 3, 4}, nullptr, true,
                       false);
    dis->sendEventReportRPDU(KDIS::DATA_TYPE::ENUMS::OtherEventType, true, 1);
    dis->sendSoilAttributeUpdate(1, 1, 3, 0, 0, gmtl::Vec3d(), gmtl::Vec3d(), gmtl::Vec3d(), {1}, {10},
                                 {1, 2, 3}, {0, 1, 2}, nullptr, true, false);

    // A terrain state file: one height page recorded, played back and decoded.
    const std::string file =
        (std::filesystem::temp_directory_path() / "quorvis_services_terrain.log").string();
    KDIS::PDU::Scaled_Height_Map_PDU page;
    page.SetNumberOfRows(1);
    page.SetNumberOfCols(2);
    page.SetHeights({7, 8});
    {
        KDIS::UTILS::DIS_Logger_Record record(file, false);
        KDIS::KDataStream stream(KDIS::Big_Endian);
        page.Encode(stream);
        record.Record(0, stream);
        record.Save();
    }
    KDIS::UTILS::DIS_Logger_Playback playback(file, 0);
    ASSERT_FALSE(playback.EndOfLogReached());
    KDIS::KUINT64 stamp = 0;
    KDIS::KDataStream stream(KDIS::Big_Endian);
    playback.GetNextPDU(stamp, stream);
    try
    {
        KDIS::UTILS::PDU_Factory factory;
        std::unique_ptr<KDIS::PDU::Header> decoded = factory.Decode(stream);
        auto* heights = dynamic_cast<KDIS::PDU::Scaled_Height_Map_PDU*>(decoded.get());
        ASSERT_NE(heights, nullptr);
        EXPECT_EQ(heights->GetHeights(), (std::vector<KDIS::KUINT16>{7, 8}));
    }
    catch (const KDIS::KException& error)
    {
        FAIL() << error.what();
    }
    std::filesystem::remove(file);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
