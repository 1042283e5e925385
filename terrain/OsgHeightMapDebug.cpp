// The height-map manager's debug views and the geometry conversions of the bucket code.
#include "terrain/OsgHeightMapManager.h"

#include "sceneutils/SceneHelpers.h"
#include "sceneutils/SimpleGeometryGenerator.h"
#include "terrain/OsgHeightMap.h"

namespace quorvis
{
namespace terrain
{

void OsgHeightMapManager::setDebugGeometry(osg::ref_ptr<sceneutils::SimpleGeometryGenerator> generator)
{
    debugGeometry = generator;
}

osg::ref_ptr<sceneutils::SimpleGeometryGenerator> OsgHeightMapManager::getDebugGeometry() const
{
    return debugGeometry;
}

// Rebuilds the lines from nothing on each call: the generator is cleared, then the pages add
// theirs again, so a page that has left heightMaps leaves no lines behind.
void OsgHeightMapManager::refreshDebugGeometry()
{
    if (!debugGeometry)
        return;
    debugGeometry->clear();
    for (const auto& entry : heightMaps)
        if (const auto* page = dynamic_cast<const OsgHeightMap*>(entry.second))
            page->makeDebugGeometry(*debugGeometry);
    debugGeometry->bubbleUpTransform();
    debugGeometry->dirtyBound();
}

void OsgHeightMapManager::updateWireframePages()
{
    if (!wireframePagesGroup)
        return;
    for (const auto& entry : wireframePageTransforms)
    {
        const dt::HeightMap* page = getHeightMap(entry.first);
        const bool changed = page && page->isChanged();
        // A fresh state set replaces the old one, so the colour and width from the last call, or
        // from addHeightMap, cannot linger. A changed page gets red lines of width 3; an unchanged
        // one, or an index without a page, gets white lines of width 2.
        osg::ref_ptr<osg::StateSet> state = new osg::StateSet;
        entry.second->setStateSet(state.get());
        sceneutils::makeWireframe(state.get(), changed ? osg::Vec4(1, 0, 0, 1) : osg::Vec4(1, 1, 1, 1),
                                  changed ? 3.0f : 2.0f);
    }
}

// Each triangle gets three vertices of its own, even where corners coincide, which is the layout
// toTriangles reads back. Arrays already in the geometry are reused when they have the expected
// type, so their old contents are dropped first.
void OsgHeightMapManager::toGeometry(const std::vector<utility::Triangle>& triangles, osg::Geometry& geometry)
{
    osg::ref_ptr<osg::Vec3Array> vertices = dynamic_cast<osg::Vec3Array*>(geometry.getVertexArray());
    if (!vertices)
    {
        vertices = new osg::Vec3Array;
        geometry.setVertexArray(vertices.get());
    }
    vertices->clear();
    osg::ref_ptr<osg::DrawElementsUInt> indices =
        geometry.getNumPrimitiveSets() ? dynamic_cast<osg::DrawElementsUInt*>(geometry.getPrimitiveSet(0))
                                       : nullptr;
    if (!indices)
    {
        indices = new osg::DrawElementsUInt(GL_TRIANGLES);
        geometry.insertPrimitiveSet(0, indices.get());
    }
    indices->clear();
    for (const utility::Triangle& triangle : triangles)
    {
        // Taken before the pushes: the second triangle starts at 3 and adds indices 3, 4 and 5.
        const unsigned first = unsigned(vertices->size());
        for (unsigned k = 0; k < 3; ++k)
        {
            indices->push_back(first + k);
            const auto& v = triangle.vertices[k];
            vertices->push_back(osg::Vec3(float(v[0]), float(v[1]), float(v[2])));
        }
    }
    vertices->dirty();
    indices->dirty();
    indices->setBufferObject(nullptr);
    geometry.dirtyBound();
}

void OsgHeightMapManager::toTriangles(const osg::Geometry& geometry,
                                      std::vector<utility::Triangle>& triangles)
{
    const auto* vertices = dynamic_cast<const osg::Vec3Array*>(geometry.getVertexArray());
    if (!vertices)
        return;
    // Reads the vertices in order, ignoring the index list, and appends to what the vector already
    // holds. Left-over vertices are dropped: with 7, i takes 0 and 3 and stops at 6.
    for (std::size_t i = 0; i + 2 < vertices->size(); i += 3)
    {
        utility::Triangle triangle;
        for (unsigned k = 0; k < 3; ++k)
        {
            const osg::Vec3& v = (*vertices)[i + k];
            triangle.vertices[k] = gmtl::Vec3d(v.x(), v.y(), v.z());
        }
        triangles.push_back(triangle);
    }
}

} // namespace terrain
} // namespace quorvis
