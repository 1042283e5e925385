// Shared set-up of the terrain tests: a geodetic origin, loaded-terrain surfaces under the overlay node,
// and a clean terrain manager afterwards.
#pragma once

#include "platform/dt/DynamicTerrainManager.h"
#include "terrain/TerrainManager.h"

#include <osg/Geode>
#include <osg/Geometry>

#include <gtest/gtest.h>

#include <functional>

namespace quorvis
{
namespace terrain
{
namespace test
{

/// A square surface of n x n quads over [-half, half]^2 at heights z(x, y), as the loaded terrain.
inline osg::ref_ptr<osg::Geode> makeSurface(double half, int n,
                                            const std::function<double(double, double)>& z)
{
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    const double step = 2.0 * half / n;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
        {
            const double x = -half + i * step, y = -half + j * step;
            vertices->push_back(osg::Vec3(float(x), float(y), float(z(x, y))));
        }
    osg::ref_ptr<osg::DrawElementsUInt> triangles = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            const unsigned a = unsigned(j * (n + 1) + i), b = a + 1, c = a + unsigned(n + 1), d = c + 1;
            for (unsigned v : {a, b, d, a, d, c})
                triangles->push_back(v);
        }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(vertices.get());
    geometry->addPrimitiveSet(triangles.get());
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(geometry.get());
    return geode;
}

inline osg::ref_ptr<osg::Geode> makeFlat(double half, double z)
{
    return makeSurface(half, 1, [z](double, double) { return z; });
}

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
