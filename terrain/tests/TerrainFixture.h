// Shared set-up of the terrain tests: a geodetic origin, loaded-terrain surfaces under the overlay node,
// and a clean terrain manager afterwards.
#pragma once

#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/TerrainManager.h"
#include "terrain/tests/Surfaces.h"

#include <gtest/gtest.h>

namespace quorvis
{
namespace terrain
{
namespace test
{

class TerrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dt::DynamicTerrainManager::instance()->setGeodeticOrigin(46.5, 7.25, 500.0,
                                                                 dt::TerrainProjection::FLAT);
        terrain = TerrainManager::instance();
    }
    void TearDown() override
    {
        for (osg::Node* node : loaded)
            terrain->getOverlayNode()->removeChild(node);
        dt::DynamicTerrainManager::instance()->clear();
    }

    /// Puts a node under the overlay node, where database loading puts the loaded terrain.
    void load(osg::ref_ptr<osg::Node> node)
    {
        terrain->getOverlayNode()->addChild(node.get());
        loaded.push_back(node);
    }

    osg::ref_ptr<TerrainManager> terrain;
    std::vector<osg::ref_ptr<osg::Node>> loaded;
};

} // namespace test
} // namespace terrain
} // namespace quorvis
