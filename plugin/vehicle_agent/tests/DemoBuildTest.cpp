// The ownship and the van built by the plug-in as the host starts it, in the Bullet world of the demo
// terrain: the run root's configuration and terrain, the components library, the physics-scene plug-in, the
// demo vehicle-controls file. Vehicle and van are built once for the whole program, as in the host.
#include "agent/AgentNode.h"
#include "agent/Component.h"
#include "agent/JointComponent.h"
#include "agent/RigidBodyComponent.h"
#include "dis/DISInterface.h"
#include "dynamics/DynamicsBody.h"
#include "dynamics/DynamicsJoint.h"
#include "dynamics/DynamicsWorld.h"
#include "platform/application/Application.h"
#include "platform/application/JoystickHandlerPlugin.h"
#include "platform/application/PluginRoles.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "platform/gmtl/Generate.h"
#include "platform/timer/Timer.h"
#include "plugin/dynamics_scene/EnsureHeightFieldAroundRigidBody.h"
#include "plugin/vehicle_agent/VehicleAgentPlugin.h"
#include "plugin/vehicle_agent/VehicleBuilder.h"
#include "sceneutils/FindNodeVisitor.h"
#include "terrain/TerrainManager.h"
#include "utils/CoreConfiguration.h"
#include "utils/SharedLibrary.h"
#include "xml_parser/XMLReader.h"

#include <osg/MatrixTransform>
#include <osgDB/ReadFile>
#include <osgDB/Registry>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quorvis
{
namespace plugin
{
namespace vehicle_agent
{
namespace
{

namespace fs = std::filesystem;

// Ends in a slash so that file names can be appended directly.
const std::string runRoot = std::string(QUORVIS_RUN_ROOT) + "/";
// Relative on purpose: it is resolved through the assets link in the test's own root, and the
// plug-in's model path is compared with it literally.
const std::string excavatorFolder = "assets/visualizers/models/physics/Excavator/";

// Agent names and component classes and names of a tree, one line each, depth first.
void describe(agent::AgentNode& agent, std::ostringstream& out, const std::string& indent = "")
{
    // Components are indented by two further than their agent and child agents by four, so a
    // component line cannot be mistaken for a child. The tree test compares two such texts, which
    // makes order and nesting count as well as names.
    out << indent << agent.getName() << "\n";
    // The reader names an unnamed component after its class.
    agent.visitComponents(
        [&out, &indent](agent::Component* component)
        {
            const std::string name =
                component->getName().empty() ? component->getClassName() : component->getName();
            out << indent << "  " << component->getClassName() << " " << name << "\n";
        });
    for (agent::AgentNode* child : agent.getChildren())
        describe(*child, out, indent + "    ");
}
// Collects the whole tree as one string, so that a mismatch shows up as a readable difference.
std::string describe(agent::AgentNode& agent)
{
    std::ostringstream out;
    describe(agent, out);
    return out.str();
}

// The body fills a matrix passed to it. The tests read the position from column 3 and the
// directions of the turned axes from columns 0 to 2.
gmtl::Matrix44d poseOf(dynamics::DynamicsBody& body)
{
    gmtl::Matrix44d pose;
    body.getTransform(pose);
    return pose;
}

// The members are static because the whole demo is set up once and shared by the tests. State
// carries over: the last two tests run frames and so move the bodies. Whatever must be compared
// with the freshly built state is therefore saved during set-up, and a new test should not assume
// that no frame has run.
class DemoBuild : public ::testing::Test
{
protected:
    // A root of the test's own, so that the rewritten agent file is the test's: the run root's assets.
    static void SetUpTestSuite()
    {
        // Taken from the working directory before it is changed below.
        const fs::path root = fs::current_path() / "demo_build_root";
        fs::create_directories(root);
        // The root survives from run to run, and creating a link that is already there would
        // throw.
        if (!fs::exists(root / "assets"))
            fs::create_directory_symlink(runRoot + "assets", root / "assets");
        // From here on relative paths, such as those of the agent file and the models, lead into
        // the test's root.
        ASSERT_EQ(::chdir(root.c_str()), 0);
        // A marker text: if the build did not rewrite the file, the agent file test would find
        // these words.
        std::ofstream(VehicleBuilder::agentFile) << "left from before";
        utility::CoreConfiguration::setRootPath(root.string() + "/");
        utility::CoreConfiguration::setConfigFileName(runRoot + "config.xml");
        // Put at the front so that the run root's data is found before anything else on the search
        // path.
        osgDB::Registry::instance()->getDataFilePathList().push_front(runRoot + "assets/data/");
        // Simulated time advances by the frame and not by the clock, so 240 frames are 4 s and 600
        // frames are 10 s on a machine of any speed.
        timer::Timer::instance()->setFixedStep(1.0 / 60.0);

        app = application::Application::instance();
        osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
        xml_parser::XMLReader configReader;
        // One configuration file serves the application, the DIS interface and the terrain, so all
        // three handlers must be registered before it is parsed.
        configReader.registerHandler(&app->getXMLHandler());
        configReader.registerHandler(&dis::DISInterface::instance()->getXMLHandler());
        configReader.registerHandler(&terrain->getXMLHandler());
        ASSERT_TRUE(configReader.parse(runRoot + "config.xml"));
        // Has to follow the parse, because the soil server mode is part of the configuration just
        // read.
        dt::DynamicTerrainManager::instance()->setSimManager(
            dis::DISInterface::instance()->isSoilServerMode());
        terrain->loadTerrains();
        terrain->loadStartDatabase();
        // The vehicle is built in the terrain's physics world; without one the plug-in would build
        // nothing, so there is no point in going on.
        ASSERT_NE(terrain->getDynamicsWorld(), nullptr);
        app->getSceneData()->addChild(terrain.get());

        // Loaded before the vehicle is built: the reloader and other components named in the agent
        // files are made from this library.
        ASSERT_NE(utility::SharedLibrary::loadLibrary("quorvis_components"), nullptr);
        application::PluginRoles roles(*app);
        const std::string plugins = std::string(std::getenv("QUORVIS_BIN_DIR")) + "/plugins/";
        // The result is the number of plug-ins loaded. The physics-scene plug-in must be in place
        // before the van is built, as it supplies the van's EnsureHeightFieldAroundRigidBody
        // component.
        ASSERT_EQ(roles.load({plugins + "libquorvis_dynamics_scene_plugin.so",
                              plugins + "libquorvis_vehicle_agent_plugin.so"}),
                  2);
        ASSERT_EQ(roles.getJoystickHandlers().size(), 1u);
        // The role is held through its general interface; the cast gives null if the handler is
        // some other plug-in.
        plugin = dynamic_cast<VehicleAgentPlugin*>(roles.getJoystickHandlers().front());
        ASSERT_NE(plugin, nullptr);
        xml_parser::XMLReader controlsReader;
        controlsReader.registerHandler(plugin->getXMLHandler());
        ASSERT_TRUE(controlsReader.parse(runRoot + "vehicle_controls.xml"));
        // Parsing only records what to build. This call builds the vehicle and the van, so it
        // comes last, after terrain, library and plug-ins.
        plugin->postXMLParse();
        ASSERT_NE(plugin->getVehicleAgent(), nullptr);
        agent::AgentNode* hull = plugin->getVehicleAgent()->getChild("hull");
        ASSERT_TRUE(hull && hull->getRigidBody());
        // Saved now because the first frame lets the hull fall, after which the built position can
        // no longer be read from the body.
        hullStart = poseOf(*hull->getRigidBody()->getBody());
        hullNodeStart = hull->getMatrix();
    }

    static void TearDownTestSuite()
    {
        application::Application::kill();
        // The timer is process-wide and outlives the application, so the fixed step is taken back
        // separately.
        timer::Timer::instance()->setFixedStep(0);
    }

    static agent::AgentNode* vehicle() { return plugin->getVehicleAgent(); }
    // Looked up by name among all agents, since the van is not part of the vehicle's tree.
    static agent::AgentNode* van() { return agent::AgentNode::getAgentNode("Van"); }
    static dynamics::DynamicsWorld* world()
    {
        return terrain::TerrainManager::instance()->getDynamicsWorld();
    }

    static application::Application* app;
    static VehicleAgentPlugin* plugin;
    // The hull's body and its agent's transform as built, before any frame.
    static gmtl::Matrix44d hullStart;
    static gmtl::Matrix44d hullNodeStart;
};

application::Application* DemoBuild::app = nullptr;
VehicleAgentPlugin* DemoBuild::plugin = nullptr;
gmtl::Matrix44d DemoBuild::hullStart;
gmtl::Matrix44d DemoBuild::hullNodeStart;

TEST_F(DemoBuild, TheExcavatorHasAnAgentPerBodyAndAJointComponentPerJointUnderTheRoot)
{
    EXPECT_EQ(vehicle()->getName(), "VehicleAgent");
    EXPECT_EQ(vehicle()->getParent(), app->getAgentNode());
    EXPECT_EQ(plugin->getModelPath(), excavatorFolder + "Excavator.dae");
    // Five bodies, linked by the four joints counted below.
    for (const char* body : {"hull", "cab", "arm1", "arm2", "bucket"})
    {
        SCOPED_TRACE(body);
        agent::AgentNode* bodyAgent = vehicle()->getChild(body);
        ASSERT_NE(bodyAgent, nullptr);
        ASSERT_NE(bodyAgent->getRigidBody(), nullptr);
        EXPECT_EQ(bodyAgent->getRigidBody()->getBody()->getTargetName(), body);
        EXPECT_EQ(bodyAgent->getOsgTransform()->getName(), body) << "the model's node of the body";
        EXPECT_GT(bodyAgent->getOsgTransform()->getNumChildren(), 0u) << "with its drawing";
    }
    EXPECT_EQ(vehicle()->getDynamicsJoints().size(), 4u);
    for (dynamics::DynamicsJoint* joint : vehicle()->getDynamicsJoints())
    {
        // The component is found by the joint's own name, and the comparison that follows is by
        // address: it must drive this very joint, not one with an equal name.
        auto* component = dynamic_cast<agent::JointComponent*>(vehicle()->getComponent(joint->name));
        ASSERT_NE(component, nullptr) << joint->name;
        EXPECT_EQ(component->getJoint(), joint);
    }
    EXPECT_NE(vehicle()->getComponent("arm1JointController"), nullptr) << "the agent file's components";
}

TEST_F(DemoBuild, TheReloaderReadsTheModelFolderWithADoubledSeparator)
{
    agent::Component* reloader = vehicle()->getComponent("XmlReloader");
    ASSERT_NE(reloader, nullptr);
    // The class name is a C string, so its characters are compared and not its address.
    EXPECT_STREQ(reloader->getClassName(), "XmlReloader");
    EXPECT_EQ(reloader->getAsString("modelDirectory"), excavatorFolder);
}

TEST_F(DemoBuild, TheHullStartedHalfAMetreAboveTheClampedStartLocation)
{
    // Where the hull's node sits in the model: its offset from the vehicle's placement.
    osg::ref_ptr<osg::Node> model = osgDB::readRefNodeFile(excavatorFolder + "Excavator.dae");
    ASSERT_NE(model, nullptr);
    sceneutils::FindNodeVisitor finder("hull");
    model->accept(finder);
    ASSERT_FALSE(finder.getNodeList().empty());
    // Only the translation is used. Adding it to the start location component by component is
    // right as long as the vehicle is placed without a turn.
    const osg::Vec3d offset =
        static_cast<osg::MatrixTransform*>(finder.getNodeList().front())->getMatrix().getTrans();

    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    // A copy, because the clamp writes the ground height into the point it is given; the x and y
    // of the start location stay usable for the checks below.
    gmtl::Vec3d start = terrain->getStartLocation();
    ASSERT_TRUE(terrain->groundClamp(start, true, nullptr, true, false));
    EXPECT_NEAR(hullStart(0, 3), start[0] + offset.x(), 1e-4);
    EXPECT_NEAR(hullStart(1, 3), start[1] + offset.y(), 1e-4);
    // Three parts add up: the ground height, the half metre of clearance and the height of the
    // hull's node within the model.
    EXPECT_NEAR(hullStart(2, 3), start[2] + 0.5 + offset.z(),
                1e-4); // The hull's agent has its node's placement in the model until its body moves it.
    // The agent's matrix is relative to the vehicle, so neither the start location nor the half
    // metre appears in it.
    EXPECT_NEAR(hullNodeStart(2, 3), offset.z(), 1e-6);
}

TEST_F(DemoBuild, TheAgentFileIsRewrittenWellFormedAndReadsBackToTheSameAgentsAndComponents)
{
    std::ifstream written(VehicleBuilder::agentFile);
    std::stringstream text;
    text << written.rdbuf();
    EXPECT_EQ(text.str().find("left from before"), std::string::npos);
    // The external xmllint tool exits with 0 when the file is well formed; --noout keeps it from
    // printing the document.
    EXPECT_EQ(std::system(("xmllint --noout " + VehicleBuilder::agentFile).c_str()), 0);

    // The copy is built apart from the application's tree and belongs to this test.
    std::unique_ptr<agent::AgentNode> copy(agent::AgentNode::createFromXmlString(text.str()));
    ASSERT_NE(copy, nullptr);
    // Compares names, classes, order and nesting. Attribute values are not part of the
    // description, so a changed value would pass here.
    EXPECT_EQ(describe(*copy), describe(*vehicle()));
}

TEST_F(DemoBuild, TheVanIsAStaticTwoBoxObstacleOfGroupEightAtItsPlace)
{
    ASSERT_NE(van(), nullptr);
    agent::AgentNode* outer = van()->getParent();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->getParent(), app->getAgentNode());
    EXPECT_NE(van()->getComponent("GeometryComponent"), nullptr);
    EXPECT_NE(van()->getComponent("GeometryComponent")->getOsgNode(), nullptr) << "the van's drawing";
    EXPECT_NE(van()->getComponent("DISCollisionComponent"), nullptr);
    EXPECT_NE(van()->getComponent("EnsureHeightFieldAroundRigidBody"), nullptr);
    ASSERT_NE(van()->getRigidBody(), nullptr);

    dynamics::DynamicsBody* body = van()->getRigidBody()->getBody();
    // A body of mass 0 is static in Bullet: it takes part in collisions but is not moved by them.
    EXPECT_EQ(body->getMass(), 0.0f);
    EXPECT_EQ(body->getShapeCount(), 2);
    EXPECT_EQ(int(body->getBodyType()), 8);
    // Narrowed to short so that a mask with all sixteen bits set reads as -1, whatever wider type
    // it is returned in.
    EXPECT_EQ(short(body->getCollisionFilterMask()), -1);
    const gmtl::Matrix44d pose = poseOf(*body);
    // About -0.393 rad, which gives a cosine of 0.924 and a sine of -0.383.
    const double turn = -22.5 * M_PI / 180.0;
    EXPECT_NEAR(pose(0, 3), -33.0, 1e-5);
    EXPECT_NEAR(pose(1, 3), -30.0, 1e-5);
    EXPECT_NEAR(pose(2, 3), 0.2, 1e-5);
    // The first column is the van's x axis after the turn, so these two values fix a rotation
    // about the vertical.
    EXPECT_NEAR(pose(0, 0), std::cos(turn), 1e-5);
    EXPECT_NEAR(pose(1, 0), std::sin(turn), 1e-5);
    EXPECT_NEAR(outer->getPosition()[0], -33.0, 1e-9);
    // The rotation is a quaternion, whose z part is the sine of half the angle: the sine of -11.25
    // degrees, about -0.195.
    EXPECT_NEAR(outer->getRotation()[2], std::sin(turn / 2), 1e-9);
}

// The van's height fields and a box on its roof, with the physics stepped as the start-up agent file does.
TEST_F(DemoBuild, ABoxDroppedOnTheVanRestsOnItsRoofAndTheVanKeepsHeightFieldsAroundItsPlace)
{
    std::vector<gmtl::Vec3d> requests;
    // The handler keeps a reference to the local vector, so it has to be replaced again before
    // this test returns.
    dynamics_scene::EnsureHeightFieldAroundRigidBody::setRequestHandler(
        [&requests](const gmtl::Vec3d& location, float) { requests.push_back(location); });
    // This file brings in the stepping of the physics; without it the box would hang where it was
    // put.
    std::ifstream agents(runRoot + "startup_agents.xml");
    app->getAgentNode()->modifyWithXml(agents);

    // Over the middle of the van's taller box, whose top is 2.125 m above the van's floor at z = 0.2.
    const double turn = -22.5 * M_PI / 180.0;
    // The box centre lies 1.15 m along the van's negative y axis, and that offset is turned with
    // the van: it becomes about (-0.44, -1.06), so the roof point is near (-33.44, -31.06, 2.325).
    const gmtl::Vec3d roof(-33.0 + 1.15 * std::sin(turn), -30.0 - 1.15 * std::cos(turn), 0.2 + 2.125);
    // The sizes are half extents, a cube of 0.5 m edge. That is why its centre is expected 0.25 m
    // above the roof at rest.
    std::unique_ptr<dynamics::DynamicsBody> box(world()->createBox(gmtl::Vec3f(0.25f, 0.25f, 0.25f)));
    box->setMass(10.0f);
    // The centre starts 1 m above the roof, so the cube's underside falls 0.75 m.
    box->setPosition(gmtl::Point3d(roof[0], roof[1], roof[2] + 1.0));
    world()->addBody(box.get());
    // 240 frames of 1/60 s are 4 s, ample for a fall of under half a second and for the box to
    // come to rest.
    for (int frame = 0; frame < 240; ++frame)
        app->runHeadlessFrame();
    const gmtl::Matrix44d pose = poseOf(*box);
    // The world must let go of the box before the unique pointer deletes it. This and the
    // handler's reset come before the checks, because a failing ASSERT leaves the test at once.
    world()->removeBody(box.get());
    dynamics_scene::EnsureHeightFieldAroundRigidBody::setRequestHandler(
        dynamics_scene::EnsureHeightFieldAroundRigidBody::defaultRequestHandler());

    // Roof height 2.325 plus half the cube gives 2.575, with 3 cm allowed for the contact.
    EXPECT_NEAR(pose(2, 3), roof[2] + 0.25, 0.03);
    EXPECT_NEAR(pose(0, 3), roof[0], 0.1);
    EXPECT_NEAR(pose(1, 3), roof[1], 0.1);
    ASSERT_FALSE(requests.empty());
    // The van's own place is (-33, -30). The box lands about 1.15 m from it, so a request around
    // the box would fall outside the half metre allowed.
    const bool aroundVan =
        std::any_of(requests.begin(), requests.end(),
                    [](const gmtl::Vec3d& at) { return std::hypot(at[0] + 33.0, at[1] + 30.0) < 0.5; });
    EXPECT_TRUE(aroundVan);
    for (const gmtl::Vec3d& at : requests)
        EXPECT_LT(std::hypot(at[0] + 33.0, at[1] + 30.0), 0.5) << "a request at " << at[0] << ", " << at[1];
}

// The run root's terrain has its dynamics off: the hull stands on the fields around it, also where its
// traction queries loaded the pages under it.
TEST_F(DemoBuild, TheHullSettlesUprightOnTheGroundWithinTenSeconds)
{
    // Read here too, so that the physics is also stepped when this test is run alone.
    std::ifstream agents(runRoot + "startup_agents.xml");
    app->getAgentNode()->modifyWithXml(agents);
    dynamics::DynamicsBody* hull = vehicle()->getChild("hull")->getRigidBody()->getBody();
    // 600 frames of 1/60 s make the ten seconds of the test's name.
    for (int frame = 0; frame < 600; ++frame)
        app->runHeadlessFrame();
    const gmtl::Matrix44d pose = poseOf(*hull);
    // Starts as the hull's centre; the clamp replaces the height with that of the ground below, so
    // the difference of the two heights is the clearance.
    gmtl::Vec3d ground(pose(0, 3), pose(1, 3), pose(2, 3));
    ASSERT_TRUE(terrain::TerrainManager::instance()->groundClamp(ground, true, nullptr, true, false));
    EXPECT_NEAR(pose(2, 3) - ground[2], 0.458, 0.03) << "the hull's centre above its track bottoms";
    // The third diagonal element is the height of the hull's up axis: 1 when level and about
    // 0.9986 at the permitted tilt of 3 degrees.
    EXPECT_GT(pose(2, 2), std::cos(3.0 * M_PI / 180.0)) << "upright";
    // Only the horizontal distance counts, since the hull is meant to drop onto the ground from
    // its start height.
    EXPECT_LT(std::hypot(pose(0, 3) - hullStart(0, 3), pose(1, 3) - hullStart(1, 3)), 0.05) << "in place";
}

} // namespace
} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
