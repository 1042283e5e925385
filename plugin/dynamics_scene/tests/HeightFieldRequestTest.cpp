// Height fields are asked for around where a body agent is in the world, also under a moved parent.
#include "agent/AgentNode.h"
#include "dynamics/DynamicsBody.h"
#include "plugin/dynamics_scene/EnsureHeightFieldAroundRigidBody.h"
#include "plugin/dynamics_scene/tests/PhysicsSceneFixture.h"
#include "terrain/OsgHeightMapManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorvis
{
namespace plugin
{
namespace dynamics_scene
{
namespace test
{
namespace
{

// Height field requests are observed by replacing the static request handler with a lambda that
// records its arguments, so the first two tests work on bare agents without terrain. The handler
// is shared by the whole process and the lambdas refer to local vectors, so the default one is put
// back before those vectors go away. The last test installs no handler and follows a dropped crate
// until it lies on the ground.
TEST(HeightFieldRequest, IsMadeAroundTheAgentsWorldPositionWithRadiusFive)
{
    std::vector<std::pair<gmtl::Vec3d, float>> requests;
    EnsureHeightFieldAroundRigidBody::setRequestHandler([&requests](const gmtl::Vec3d& location, float radius)
                                                        { requests.emplace_back(location, radius); });
    // The vehicle's layout: the body agent at its parent's origin, the parent moved.
    auto vehicle = std::make_unique<agent::AgentNode>("van");
    vehicle->setPosition(gmtl::Vec3d(-33.0, -30.0, 0.2));
    // The hull keeps a local position of zero, so a request made from local coordinates would show
    // the origin and not the van's place.
    agent::AgentNode* hull = vehicle->addChild("hull");
    ASSERT_NE(hull->addComponent("EnsureHeightFieldAroundRigidBody"), nullptr);
    vehicle->sendEvent(agent::AgentEvent::UPDATE);
    EXPECT_TRUE(requests.empty()) << "only POST_UPDATE asks";
    vehicle->sendEvent(agent::AgentEvent::POST_UPDATE);
    // Restored ahead of the size check, because a failing ASSERT leaves the test at once and the
    // handler would go on referring to a dead vector.
    EnsureHeightFieldAroundRigidBody::setRequestHandler(
        EnsureHeightFieldAroundRigidBody::defaultRequestHandler());

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, gmtl::Vec3d(-33.0, -30.0, 0.2));
    EXPECT_FLOAT_EQ(requests[0].second, 5.0f);
}

TEST(HeightFieldRequest, EachBodyAgentAsksAroundItself)
{
    std::vector<gmtl::Vec3d> locations;
    EnsureHeightFieldAroundRigidBody::setRequestHandler([&locations](const gmtl::Vec3d& location, float)
                                                        { locations.push_back(location); });
    auto model = std::make_unique<agent::AgentNode>("model");
    for (double x : {1.0, 2.0, 3.0})
    {
        // The agents share one name, so the three expected locations also need addChild to make a
        // separate agent on each call.
        agent::AgentNode* body = model->addChild("body");
        body->setPosition(gmtl::Vec3d(x, 0.0, 0.0));
        body->addComponent("EnsureHeightFieldAroundRigidBody");
    }
    model->sendEvent(agent::AgentEvent::POST_UPDATE);
    EnsureHeightFieldAroundRigidBody::setRequestHandler(
        EnsureHeightFieldAroundRigidBody::defaultRequestHandler());
    // The lists are compared in order, so the requests must come in the order in which the
    // children were added.
    EXPECT_EQ(locations, (std::vector<gmtl::Vec3d>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
}

TEST_F(PhysicsScene, APlacedCrateComesToRestOnTheTerrainsHeightFieldsAroundIt)
{
    makeTerrain(0.0, false); // drawn only: the physics ground comes from the terrain's height fields
    attachPhysicsUpdate();
    lookFrom(osg::Vec3d(0.0, -20.0, 10.0), osg::Vec3d(0.0, 1.0, -0.3));
    frames(1);
    app->dropFile(testModel("Crate.dae"), 512, 100);
    frames(300); // 5 s
    // This guards the index below: with nothing placed, element 0 would not exist.
    ASSERT_EQ(plugin->getPlacedBodies().size(), 1u);
    gmtl::Matrix44d pose;
    plugin->getPlacedBodies()[0]->getTransform(pose);
    // Row 2, column 3 holds the z translation. Values from 0.47 to 0.53 pass, while a crate that
    // fell through would be far below zero.
    EXPECT_NEAR(pose(2, 3), 0.5, 0.03);
    EXPECT_FALSE(terrain->getHeightMapManager()->getLowResDynamicHeightFieldIndices().empty());
}

} // namespace
} // namespace test
} // namespace dynamics_scene
} // namespace plugin
} // namespace quorvis
