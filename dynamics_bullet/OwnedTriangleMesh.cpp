/*
 * Turns flat vertex and index vectors into a Bullet triangle shape that keeps those vectors alive
 * itself. Both create overloads go through makeArrays, which checks the indices and describes the
 * buffers to Bullet, and then build, which settles the bounds and constructs the shape. A null
 * from the check passes through build to the caller. Bullet reads the vectors through raw
 * pointers, so they must not be resized afterwards; setHeights overwrites values in place and then
 * refits the tree.
 */
#include "dynamics_bullet/OwnedTriangleMesh.h"

namespace quorvis::dynamics_bullet
{

std::unique_ptr<OwnedTriangleMesh::Arrays> OwnedTriangleMesh::makeArrays(std::vector<float> vertices,
                                                                         std::vector<unsigned int> indices)
{
    const std::size_t vertexCount = vertices.size() / 3;
    // An empty vertex list needs no test of its own: the count is then 0 and the first index fails
    // the range check below.
    if (indices.empty() || indices.size() % 3 != 0 || vertices.size() % 3 != 0)
        return nullptr;
    for (unsigned int index : indices)
        if (index >= vertexCount)
            return nullptr;
    auto arrays = std::make_unique<Arrays>();
    // Moved to their final place before data() is taken, because part stores raw pointers into
    // them.
    arrays->vertices = std::move(vertices);
    arrays->indices = std::move(indices);
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(arrays->indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(arrays->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(unsigned int);
    part.m_numVertices = static_cast<int>(vertexCount);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(arrays->vertices.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    arrays->mesh = std::make_unique<btTriangleIndexVertexArray>();
    arrays->mesh->addIndexedMesh(part, PHY_INTEGER);
    return arrays;
}

// The base is initialised before the member, so built still holds the mesh when it is read; moving
// the unique_ptr later leaves the Arrays object at its address.
OwnedTriangleMesh::OwnedTriangleMesh(std::unique_ptr<Arrays> built, const btVector3& boundsMin,
                                     const btVector3& boundsMax)
    : btBvhTriangleMeshShape(built->mesh.get(), true, boundsMin, boundsMax, true), arrays(std::move(built))
{
}

std::unique_ptr<OwnedTriangleMesh> OwnedTriangleMesh::build(std::unique_ptr<Arrays> arrays,
                                                            const btVector3* boundsMin,
                                                            const btVector3* boundsMax)
{
    // One bound without the other counts as none, and both are then computed from the vertices.
    if (!arrays)
        return nullptr;
    btVector3 low, high;
    if (boundsMin && boundsMax)
    {
        low = *boundsMin;
        high = *boundsMax;
    }
    else
        arrays->mesh->calculateAabbBruteForce(low, high);
    return std::unique_ptr<OwnedTriangleMesh>(new OwnedTriangleMesh(std::move(arrays), low, high));
}

std::unique_ptr<OwnedTriangleMesh> OwnedTriangleMesh::create(std::vector<float> vertices,
                                                             std::vector<unsigned int> indices)
{
    return build(makeArrays(std::move(vertices), std::move(indices)), nullptr, nullptr);
}

std::unique_ptr<OwnedTriangleMesh> OwnedTriangleMesh::create(std::vector<float> vertices,
                                                             std::vector<unsigned int> indices,
                                                             const btVector3& boundsMin,
                                                             const btVector3& boundsMax)
{
    return build(makeArrays(std::move(vertices), std::move(indices)), &boundsMin, &boundsMax);
}

void OwnedTriangleMesh::setHeights(const float* heights, const btVector3& boundsMin,
                                   const btVector3& boundsMax)
{
    // heights must hold one float per vertex; vertex 4, for example, gets heights[4] in element
    // 14.
    for (std::size_t i = 0; i < arrays->vertices.size() / 3; ++i)
        arrays->vertices[i * 3 + 2] = heights[i];
    refitTree(boundsMin, boundsMax);
}

} // namespace quorvis::dynamics_bullet
