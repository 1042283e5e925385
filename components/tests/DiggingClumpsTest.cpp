// Clumps thrown by the bucket's digging component as soil leaves it, on the terrain's clump system in the
// physics world of a start location.
#include "components/TerrainModifierResistanceComponent.h"

#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/ClumpSystem.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TerrainManager.h"

#include <gtest/gtest.h>

namespace quorvis::components::test
{
namespace
{

// Soil that leaves in one go makes a clump per 3.33 m^3 (at least one); losses under 0.001 m^3 wait.
TEST(DiggingClumpsTest, ClumpsFollowTheSoilThatLeftTheBucket)
{
    dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0, dt::TerrainProjection::FLAT);
    osg::ref_ptr<terrain::TerrainManager> terrain = terrain::TerrainManager::instance();
    agent::AgentNode root("root");
    agent::AgentFactory::setRootAgent(&root);
    terrain->setStartLocation(gmtl::Vec3d(0.0, 0.0, 0.0));
    ASSERT_NE(terrain->getDynamicsWorld(), nullptr) << "the physics library did not load";
    terrain::OsgHeightMapManager* heights = terrain->getHeightMapManager();
    terrain::TerrainDynamicsSettings settings = heights->getTerrainDynamicsSettings();
    settings.setEnabled(true);
    heights->setTerrainDynamicsSettings(settings);
    heights->getOrCreateHeightMap(dt::DynamicTerrainPageIndex(0, 0));
    terrain::ClumpSystem* clumps = heights->getClumpSystem();
    ASSERT_NE(clumps, nullptr);

    struct Case
    {
        const char* what;
        std::vector<float> losses;
        std::size_t thrown;
    };
    const Case cases[] = {
        {"a loss of 10", {-10.0f}, 3u},
        {"a loss of 1", {-1.0f}, 1u},
        {"two losses of 0.0004", {-0.0004f, -0.0004f}, 0u},
        {"three losses of 0.0004", {-0.0004f, -0.0004f, -0.0004f}, 1u},
        {"soil coming in", {0.5f}, 0u},
    };
    for (const Case& c : cases)
    {
        TerrainModifierResistanceComponent digger;
        clumps->flush();
        for (float loss : c.losses)
            digger.throwSoil(loss, gmtl::Vec3d(4, 4, 0.3), gmtl::Vec3d(4.9, 4, 0.3),
                             gmtl::Vec3d(0.1, 0.1, 0.1), gmtl::Vec3d());
        EXPECT_EQ(clumps->getClumps().size(), c.thrown) << c.what;
    }
    clumps->flush();
    agent::AgentFactory::setRootAgent(nullptr);
    dt::DynamicTerrainManager::instance()->clear();
}

} // namespace
} // namespace quorvis::components::test
