// Set-up of the height-page tests: the terrain manager with a "root" agent, optionally with terrain
// dynamics on and the real physics world, and helpers to read a page's texture buffers and run Python.
#pragma once

#include "agent/AgentFactory.h"
#include "agent/AgentNode.h"
#include "terrain/OsgHeightMap.h"
#include "terrain/OsgHeightMapManager.h"
#include "terrain/TextureUpdater.h"
#include "terrain/tests/TerrainFixture.h"

#include <cstdio>
#include <memory>
#include <string>

namespace quorvis
{
namespace terrain
{
namespace test
{

class HeightTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        manager = terrain->getHeightMapManager();
        saved = manager->getTerrainDynamicsSettings();
        root = new agent::AgentNode("root");
        agent::AgentFactory::setRootAgent(root);
    }
    void TearDown() override
    {
        TerrainTest::TearDown();
        manager->setTerrainDynamicsSettings(saved);
        agent::AgentFactory::setRootAgent(nullptr);
        delete root;
    }

    /// Terrain dynamics on, on the physics world of a start location at the terrain-local origin.
    void enableDynamics()
    {
        if (!terrain->getDynamicsWorld())
            terrain->setStartLocation(gmtl::Vec3d(0.0, 0.0, 0.0));
        ASSERT_NE(terrain->getDynamicsWorld(), nullptr) << "the physics library did not load";
        TerrainDynamicsSettings settings = saved;
        settings.setEnabled(true);
        manager->setTerrainDynamicsSettings(settings);
    }

    OsgHeightMap* page(int x, int y)
    {
        return dynamic_cast<OsgHeightMap*>(manager->getOrCreateHeightMap(dt::DynamicTerrainPageIndex(x, y)));
    }

    static float marks(const OsgHeightMap& p, uint32_t c, uint32_t r)
    {
        return p.getTextureUpdater()->get(TextureUpdater::MARKS, c, r);
    }

    OsgHeightMapManager* manager = nullptr;
    TerrainDynamicsSettings saved;
    agent::AgentNode* root = nullptr;
};

/// Runs a shell command and answers its standard output.
inline std::string runCommand(const std::string& command)
{
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe.get()))
        output += buffer;
    return output;
}

} // namespace test
} // namespace terrain
} // namespace quorvis
