// Small generated scenes, box comparison and file reading shared by the scene-utility tests.
#pragma once

#include <osg/ComputeBoundsVisitor>
#include <osg/Geode>
#include <osg/Geometry>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quorvis
{
namespace sceneutils
{
namespace test
{

// A unit quad (two triangles) in the xy plane whose lower corner is `origin`, with normals and texture
// coordinates.
inline osg::ref_ptr<osg::Geometry> makeQuad(const osg::Vec3& origin, float size = 1.0f)
{
    osg::ref_ptr<osg::Geometry> quad = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    v->push_back(origin);
    v->push_back(origin + osg::Vec3(size, 0, 0));
    v->push_back(origin + osg::Vec3(size, size, 0));
    v->push_back(origin + osg::Vec3(0, size, 0));
    quad->setVertexArray(v);
    osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array(4);
    for (osg::Vec3& normal : *n)
        normal.set(0, 0, 1);
    quad->setNormalArray(n, osg::Array::BIND_PER_VERTEX);
    osg::ref_ptr<osg::Vec2Array> t = new osg::Vec2Array;
    t->push_back({0, 0});
    t->push_back({1, 0});
    t->push_back({1, 1});
    t->push_back({0, 1});
    quad->setTexCoordArray(0, t);
    quad->addPrimitiveSet(new osg::DrawArrays(osg::PrimitiveSet::QUADS, 0, 4));
    return quad;
}

inline osg::ref_ptr<osg::Geode> makeQuadGeode(const osg::Vec3& origin, float size = 1.0f)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(makeQuad(origin, size));
    return geode;
}

// World-space box of everything drawn under `node`.
inline osg::BoundingBox worldBox(osg::Node& node)
{
    osg::ComputeBoundsVisitor bounds;
    node.accept(bounds);
    return bounds.getBoundingBox();
}

// Both corners of `actual` lie within `tolerance` of those of `expected`.
inline void expectSameBox(const osg::BoundingBox& actual, const osg::BoundingBox& expected,
                          float tolerance = 1e-3f)
{
    EXPECT_NEAR((actual._min - expected._min).length(), 0.0f, tolerance);
    EXPECT_NEAR((actual._max - expected._max).length(), 0.0f, tolerance);
}

// The whole content of a text file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline const osg::Vec3Array& verticesOf(const osg::Geode& geode, unsigned int i = 0)
{
    return *static_cast<const osg::Vec3Array*>(geode.getDrawable(i)->asGeometry()->getVertexArray());
}

} // namespace test
} // namespace sceneutils
} // namespace quorvis
