// The height fields kept under a vehicle's hull, asked of the terrain's own height-map manager on Bullet
// loaded by name, with no terrain page loaded.
#include "components/EnsureHeightFieldAtLocation.h"
#include "agent/AgentNode.h"
#include "terrain/tests/HeightFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvis::components::test
{
namespace
{

using Indices = std::vector<dt::DynamicTerrainPageIndex>;

// The 5 x 5 pages of 4 m around a page: radius 10 reaches two pages either way.
Indices around(int cx, int cy)
{
    Indices indices;
    for (int x = cx - 2; x <= cx + 2; ++x)
        for (int y = cy - 2; y <= cy + 2; ++y)
            indices.emplace_back(x, y);
    return indices;
}

class HeightFieldAtLocation : public terrain::test::HeightTest
{
protected:
    void SetUp() override
    {
        HeightTest::SetUp();
        load(terrain::test::makeFlat(200.0, 0.0));
        enableDynamics();
        // A vehicle moved off the origin, its hull at (3, 4, 0) of the vehicle's frame.
        vehicle = root->getOrAddChild("VehicleAgent");
        vehicle->setPosition(gmtl::Vec3d(40.0, 0.0, 0.0));
        hull = vehicle->getOrAddChild("hull");
        hull->setPosition(gmtl::Vec3d(3.0, 4.0, 0.0));
        component = new EnsureHeightFieldAtLocation;
        vehicle->addComponent(component);
    }

    Indices fields() const { return manager->getLowResDynamicHeightFieldIndices(); }

    agent::AgentNode* vehicle = nullptr;
    agent::AgentNode* hull = nullptr;
    EnsureHeightFieldAtLocation* component = nullptr;
};

// The hull's own translation is where it is: its rigid-body component writes the body's world pose there.
TEST_F(HeightFieldAtLocation, TheHullGetsTheFieldsAroundItsPageEachUpdate)
{
    component->setAsString("hullName", "hull");
    ::testing::internal::CaptureStderr();
    for (agent::AgentEvent event :
         {agent::AgentEvent::PRE_PHYSICS_UPDATE, agent::AgentEvent::PRE_PHYSICS_TICK,
          agent::AgentEvent::POST_PHYSICS_TICK, agent::AgentEvent::POST_PHYSICS_UPDATE,
          agent::AgentEvent::POST_UPDATE, agent::AgentEvent::AGENT_MODIFIED})
        root->sendEvent(event);
    EXPECT_TRUE(fields().empty()) << "only UPDATE asks";

    root->sendEvent(agent::AgentEvent::UPDATE);
    EXPECT_EQ(fields(), around(0, 1)) << "the 25 fields around page (0, 1), not around the world's (10, 1)";
    for (const dt::DynamicTerrainPageIndex& index : fields())
        EXPECT_NE(manager->getLowResDynamicHeightField(index), nullptr) << index.x << ", " << index.y;

    // Driven on: the next update adds the fields around the new page and keeps the old ones.
    hull->setPosition(gmtl::Vec3d(30.0, 4.0, 0.0));
    root->sendEvent(agent::AgentEvent::UPDATE);
    Indices expected = around(0, 1);
    const Indices further = around(7, 1);
    expected.insert(expected.end(), further.begin(), further.end());
    EXPECT_EQ(fields(), expected);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(HeightFieldAtLocation, AMissingHullIsReportedEveryFrameAndAsksNothing)
{
    for (const std::string name : {"", "Hull", "turret"})
    {
        SCOPED_TRACE(name);
        component->setAsString("hullName", name);
        ::testing::internal::CaptureStderr();
        for (int frame = 0; frame < 3; ++frame)
            root->sendEvent(agent::AgentEvent::UPDATE);
        const std::string line = "Couldn't find " + name + " node\n";
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), line + line + line);
        EXPECT_TRUE(fields().empty());
    }
}

} // namespace
} // namespace quorvis::components::test
