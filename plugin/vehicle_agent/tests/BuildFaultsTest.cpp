// Building from models the build does not expect, in a recording physics world, without the libraries of
// the components the build attaches: each missing part is reported and skipped, nothing crashes.
#include "agent/AgentNode.h"
#include "agent/RigidBodyComponent.h"
#include "dynamics/testing/FakeDynamicsBody.h"
#include "dynamics/testing/FakeDynamicsWorld.h"
#include "logging/testing/LogCapture.h"
#include "plugin/vehicle_agent/VehicleBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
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

// Folder and file share the name, so "Crate" gives modelsFolder followed by "Crate/Crate.dae". The
// tests key the fake world's models by this string and look for it in the log, so it must be spelt
// exactly as the builder composes the path.
std::string modelPath(const std::string& name)
{
    return VehicleBuilder::modelsFolder + name + "/" + name + ".dae";
}

class BuildFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The builder's model and agent file paths are relative, so the working directory has to
        // be right before anything is built. A failed assertion here keeps the test body from
        // running.
        ASSERT_EQ(::chdir(QUORVIS_TEST_ROOT), 0);
        // The agent file outlives a test. One left over would satisfy or spoil the checks on
        // whether a build wrote it; removing an absent file is no error.
        fs::remove(VehicleBuilder::agentFile);
        root = std::make_unique<agent::AgentNode>("root");
        world = std::make_unique<dynamics::testing::FakeDynamicsWorld>();
    }
    void TearDown() override
    {
        // The agents go first, while the world their bodies were made in still exists. The members
        // are declared world before root, so plain destruction would keep the same order.
        root.reset();
        world.reset();
    }

    // The builder lives only for this call, while the agent it returns stays under root for the
    // test to inspect. The default matrix is the identity, so the vehicle is placed at the origin
    // without a turn.
    agent::AgentNode* build(const std::string& name)
    {
        VehicleBuilder builder(*world, *root);
        return builder.buildVehicle(name, gmtl::Matrix44d());
    }

    // Captured from INFO upwards, because the tests look for the "Adding ..." lines as well as for
    // warnings and errors.
    logging::testing::LogCapture log{{"vehicle.agent"}, logging::LEVEL_INFO};
    std::unique_ptr<dynamics::testing::FakeDynamicsWorld> world;
    std::unique_ptr<agent::AgentNode> root;
};

TEST_F(BuildFaults, ABodyWithoutATransformOfItsNameIsReportedAndKeptOnAnAgentOfItsOwn)
{
    // The physics side lists joints first, then body names. It promises two bodies, but the
    // drawing has a transform for "crate" alone, which makes "ghost" the odd one out.
    world->models[modelPath("Crate")] = {{{"hinge", dynamics::DynamicsJointType::REVOLUTE}},
                                         {"crate", "ghost"}};
    agent::AgentNode* vehicle = build("Crate");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, modelPath("Crate")));
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "ghost"));

    agent::AgentNode* crate = vehicle->getChild("crate");
    agent::AgentNode* ghost = vehicle->getChild("ghost");
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->getRigidBody(), nullptr);
    EXPECT_EQ(ghost->getRigidBody()->getBody()->getTargetName(), "ghost");
    EXPECT_EQ(crate->getOsgTransform()->getNumChildren(), 1u) << "the crate keeps its drawing";
    // The agent made for the ghost still has a transform, but an empty one, since there was no
    // drawing to move under it.
    EXPECT_EQ(ghost->getOsgTransform()->getNumChildren(), 0u);
    EXPECT_NE(vehicle->getComponent("hinge"), nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Adding JointComponent hinge"));
    EXPECT_TRUE(log.contains(logging::LEVEL_INFO, "Adding dynamics body for ghost"));
    EXPECT_EQ(world->bodies.size(), 2u);
    EXPECT_EQ(vehicle->getDynamicsBodies().size(), 2u) << "every body of the world has an owner";
}

TEST_F(BuildFaults, AModelWithoutASecondTopNodeLeavesTheVehicleItsOwnTransform)
{
    // No joints and a single body: the vehicle must still come back, with the crate's drawing
    // under the crate's own agent.
    world->models[modelPath("Single")] = {{}, {"crate"}};
    agent::AgentNode* vehicle = build("Single");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, modelPath("Single")));
    ASSERT_NE(vehicle->getChild("crate"), nullptr);
    EXPECT_EQ(vehicle->getChild("crate")->getOsgTransform()->getNumChildren(), 1u);
}

// The components library is not loaded here: the reloader cannot be made.
TEST_F(BuildFaults, WithoutTheComponentsLibraryTheVehicleIsBuiltWithoutItsReloaderAndStillWritten)
{
    world->models[modelPath("Crate")] = {{}, {"crate"}};
    agent::AgentNode* vehicle = build("Crate");
    ASSERT_NE(vehicle, nullptr);
    EXPECT_EQ(vehicle->getComponent("XmlReloader"), nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "XmlReloader"));
    EXPECT_TRUE(log.contains(logging::LEVEL_WARN, VehicleBuilder::modelsFolder + "Crate/agent.xml"))
        << "no agent file: the bare physics build";
    // SetUp removed the file, so its presence shows that this build wrote it even though the
    // reloader was missing.
    EXPECT_TRUE(fs::is_regular_file(VehicleBuilder::agentFile));
    EXPECT_EQ(vehicle->getParent(), root.get());
}

TEST_F(BuildFaults, AMissingModelBuildsNothing)
{
    // A second capture at FATAL allows comparing the whole list, which proves one message and no
    // more.
    logging::testing::LogCapture fatal({"vehicle.agent"}, logging::LEVEL_FATAL);
    EXPECT_EQ(build("Nowhere"), nullptr);
    EXPECT_EQ(fatal.messages("vehicle.agent", logging::LEVEL_FATAL),
              std::vector<std::string>{"Failed to open vehicle agent model file: " + modelPath("Nowhere")});
    EXPECT_TRUE(root->getChildren().empty());
    // The missing file must be noticed before the world is asked for anything, so that no body is
    // left without an owner.
    EXPECT_TRUE(world->calls.empty());
    EXPECT_FALSE(fs::exists(VehicleBuilder::agentFile));
}

TEST_F(BuildFaults, ANameThatLeavesTheModelsFolderBuildsNothing)
{
    // Separators of both kinds and the two dot names are refused by their text. "Crate/../Crate"
    // is refused too, although it leads back to the Crate folder.
    for (const std::string name : {"../physics/Crate", "Crate/../Crate", "..", ".", "Crate\\Crate"})
    {
        SCOPED_TRACE(name);
        // Cleared so that a message from the previous name cannot answer for this one.
        log.clear();
        EXPECT_EQ(build(name), nullptr);
        EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "\"" + name + "\" is no folder"));
    }
    EXPECT_TRUE(root->getChildren().empty());
    EXPECT_TRUE(world->calls.empty());
}

// Neither the physics-scene plug-in nor a van model is here; the DIS-agent components come with the plug-in.
TEST_F(BuildFaults, TheVanGoesWithoutWhatCannotBeMade)
{
    VehicleBuilder builder(*world, *root);
    agent::AgentNode* outer = builder.buildVan();
    ASSERT_NE(outer, nullptr);
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, "EnsureHeightFieldAroundRigidBody"));
    EXPECT_TRUE(log.contains(logging::LEVEL_ERROR, VehicleBuilder::vanModel));
    // The van is two agents deep: the outer one is returned, and its child "Van" carries the
    // components and the body.
    agent::AgentNode* van = outer->getChild("Van");
    ASSERT_NE(van, nullptr);
    EXPECT_NE(van->getComponent("DISCollisionComponent"), nullptr);
    EXPECT_EQ(van->getComponent("GeometryComponent"), nullptr);
    ASSERT_NE(van->getRigidBody(), nullptr);

    // The cast holds because the bodies come from the fake world; it gives access to the recorded
    // shape count.
    auto* body = static_cast<dynamics::testing::FakeDynamicsBody*>(van->getRigidBody()->getBody());
    EXPECT_EQ(body->getMass(), 0.0f);
    EXPECT_EQ(body->getShapeCount(), 2);
    // The filter pair is group first, mask second.
    EXPECT_EQ(world->filters[body].first, 8);
    // Narrowing to short makes the mask compare equal to -1 whether it was kept as -1 or as 65535,
    // both being sixteen set bits.
    EXPECT_EQ(short(world->filters[body].second), -1) << "collides with every group";
}

} // namespace
} // namespace vehicle_agent
} // namespace plugin
} // namespace quorvis
