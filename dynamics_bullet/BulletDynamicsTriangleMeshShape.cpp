/*
 * Turns a grid of height samples into an indexed triangle mesh centred on its own origin, with a
 * bounding box for its collision tree. The grid's layout is fixed at creation; setRange rereads
 * the caller's heights, updates the mesh and then tells the owning body. Once a page has an owner,
 * deleting the page also notifies that body.
 */
#include "dynamics_bullet/BulletDynamicsTriangleMeshShape.h"

#include "dynamics_bullet/BulletDynamicsHeightFieldBody.h"
#include "dynamics_bullet/OwnedTriangleMesh.h"

#include <algorithm>
#include <utility>

namespace quorvis::dynamics_bullet
{

namespace
{
// Quantization margin around the grid, in metres.
constexpr float kSideMargin = 0.4f;
constexpr float kHeightMargin = 10.0f;

// The tree's box of a page, with the margins: a flat page would otherwise give the tree no height.
std::pair<btVector3, btVector3> pageBounds(const gmtl::Vec2f& size, float minHeight, float maxHeight)
{
    // For a page of 100 by 60 with heights from 2 to 5, the box runs from (-50.4, -30.4, -8) to
    // (50.4, 30.4, 15).
    return {
        btVector3(-size[0] * 0.5f - kSideMargin, -size[1] * 0.5f - kSideMargin, minHeight - kHeightMargin),
        btVector3(size[0] * 0.5f + kSideMargin, size[1] * 0.5f + kSideMargin, maxHeight + kHeightMargin)};
}
} // namespace

// Keeps the heights pointer without copying the array, so the caller must keep the array alive for
// as long as setRange may be called.
BulletDynamicsTriangleMeshShape::BulletDynamicsTriangleMeshShape(OwnedTriangleMesh* mesh,
                                                                 const gmtl::Vec2f& size,
                                                                 const gmtl::Vec2i& samples,
                                                                 const float* heights)
    : BulletDynamicsCollisionShape(mesh, dynamics::DynamicsShapeType::TRIANGLE_MESH), size(size),
      samples(samples), heights(heights)
{
}

// The owner is told first, while the base class part and its mesh still exist.
BulletDynamicsTriangleMeshShape::~BulletDynamicsTriangleMeshShape()
{
    if (owner)
        owner->deletePage(this);
}

BulletDynamicsTriangleMeshShape* BulletDynamicsTriangleMeshShape::create(const gmtl::Vec2f& size,
                                                                         const gmtl::Vec2i& samples,
                                                                         const float* heights)
{
    const int columns = samples[0];
    const int rows = samples[1];
    std::vector<float> vertices;
    vertices.reserve(static_cast<std::size_t>(columns * rows * 3));
    // Needs at least two samples each way, or this divides by zero. A width of 10 with 5 columns
    // gives a step of 2.5 and x from -5 to 5.
    const float stepX = size[0] / float(columns - 1);
    const float stepY = size[1] / float(rows - 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            vertices.insert(vertices.end(), {-size[0] * 0.5f + float(c) * stepX,
                                             -size[1] * 0.5f + float(r) * stepY, heights[r * columns + c]});
    std::vector<unsigned int> indices;
    indices.reserve(static_cast<std::size_t>(6 * (columns - 1) * (rows - 1)));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < columns; ++c)
        {
            // Vertices are stored row by row. With 5 columns, the cell at row 1, column 2 has v =
            // 7 and up = 12, giving triangles (7, 12, 8) and (8, 12, 13). Both wind clockwise seen
            // from above.
            const unsigned int v = static_cast<unsigned int>(r * columns + c);
            const unsigned int up = v + static_cast<unsigned int>(columns);
            indices.insert(indices.end(), {v, up, v + 1, v + 1, up, up + 1});
        }
    const auto [low, high] = std::minmax_element(heights, heights + columns * rows);
    const auto [boundsMin, boundsMax] = pageBounds(size, *low, *high);
    std::unique_ptr<OwnedTriangleMesh> mesh =
        OwnedTriangleMesh::create(std::move(vertices), std::move(indices), boundsMin, boundsMax);
    if (!mesh)
        return nullptr;
    // release passes the mesh to the new shape, so the unique_ptr no longer frees it.
    return new BulletDynamicsTriangleMeshShape(mesh.release(), size, samples, heights);
}

// The cast holds because the private constructor accepts nothing but an OwnedTriangleMesh.
OwnedTriangleMesh* BulletDynamicsTriangleMeshShape::getMesh() const
{
    return static_cast<OwnedTriangleMesh*>(getBulletCollisionShape());
}

const std::vector<float>& BulletDynamicsTriangleMeshShape::getVertices() const
{
    return getMesh()->getVertices();
}

const std::vector<unsigned int>& BulletDynamicsTriangleMeshShape::getIndices() const
{
    return getMesh()->getIndices();
}

// The box comes from the arguments, not from the array, so the range must cover the heights now
// stored there. The owner is told last, once the mesh has its new shape.
void BulletDynamicsTriangleMeshShape::setRange(float minHeight, float maxHeight)
{
    const auto [boundsMin, boundsMax] = pageBounds(size, minHeight, maxHeight);
    getMesh()->setHeights(heights, boundsMin, boundsMax);
    if (owner)
        owner->pageChanged(this, std::nullopt);
}

} // namespace quorvis::dynamics_bullet
