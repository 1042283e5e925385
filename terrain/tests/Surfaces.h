// Loaded-terrain surfaces for the terrain tests and benchmarks: triangle meshes over a square of posts.
#pragma once

#include <osg/Geode>
#include <osg/Geometry>

#include <functional>

namespace quorvis
{
namespace terrain
{
namespace test
{

/// A square surface of n x n quads over [minX, minX + size] x [minY, minY + size] at heights z(x, y), as the
/// loaded terrain.
inline osg::ref_ptr<osg::Geode> makeSurface(double minX, double minY, double size, int n,
                                            const std::function<double(double, double)>& z)
{
    osg::ref_ptr<osg::Vec3Array> vertices = new osg::Vec3Array;
    const double step = size / n;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
        {
            const double x = minX + i * step, y = minY + j * step;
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

/// The same over [-half, half]^2.
inline osg::ref_ptr<osg::Geode> makeSurface(double half, int n,
                                            const std::function<double(double, double)>& z)
{
    return makeSurface(-half, -half, 2.0 * half, n, z);
}

inline osg::ref_ptr<osg::Geode> makeFlat(double half, double z)
{
    return makeSurface(half, 1, [z](double, double) { return z; });
}

} // namespace test
} // namespace terrain
} // namespace quorvis
