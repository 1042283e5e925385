// A Bullet triangle-mesh shape that owns the vertex and index arrays it reads.
#pragma once

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <memory>
#include <vector>

namespace quorvis::dynamics_bullet
{

/// Three floats per vertex and three indices per triangle; the arrays live as long as the shape.
class OwnedTriangleMesh : public btBvhTriangleMeshShape
{
public:
    /// Null when there is no triangle or an index is out of range (the shape factory checks and logs
    /// geometry before it gets here).
    static std::unique_ptr<OwnedTriangleMesh> create(std::vector<float> vertices,
                                                     std::vector<unsigned int> indices);
    /// The same over quantized bounds given by the caller.
    static std::unique_ptr<OwnedTriangleMesh> create(std::vector<float> vertices,
                                                     std::vector<unsigned int> indices,
                                                     const btVector3& boundsMin, const btVector3& boundsMax);

    const std::vector<float>& getVertices() const { return arrays->vertices; }
    const std::vector<unsigned int>& getIndices() const { return arrays->indices; }
    /// Writes new vertex heights (the third float of each vertex) from heights, then refits the tree
    /// to the given bounds.
    void setHeights(const float* heights, const btVector3& boundsMin, const btVector3& boundsMax);

private:
    struct Arrays
    {
        std::vector<float> vertices;
        std::vector<unsigned int> indices;
        std::unique_ptr<btTriangleIndexVertexArray> mesh;
    };
    OwnedTriangleMesh(std::unique_ptr<Arrays> arrays, const btVector3& boundsMin, const btVector3& boundsMax);
    static std::unique_ptr<Arrays> makeArrays(std::vector<float> vertices, std::vector<unsigned int> indices);
    static std::unique_ptr<OwnedTriangleMesh> build(std::unique_ptr<Arrays> arrays,
                                                    const btVector3* boundsMin, const btVector3* boundsMax);

    std::unique_ptr<Arrays> arrays;
};

} // namespace quorvis::dynamics_bullet
