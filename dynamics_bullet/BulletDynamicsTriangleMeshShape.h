// A height page made of triangles, for the triangle-mesh height-field body.
#pragma once

#include "dynamics_bullet/BulletDynamicsCollisionShape.h"
#include "platform/gmtl/Vec.h"

namespace quorvis::dynamics_bullet
{

class BulletDynamicsHeightFieldBody;
class OwnedTriangleMesh;

/// A grid of samples.x by samples.y vertices over size metres centred on the shape's origin, heights read
/// from the caller's array when the page is made and on every setRange.
class BulletDynamicsTriangleMeshShape : public BulletDynamicsCollisionShape
{
public:
    /// Null when the mesh cannot be made (see BulletDynamicsTriMeshHeightFieldBody::addPage).
    static BulletDynamicsTriangleMeshShape* create(const gmtl::Vec2f& size, const gmtl::Vec2i& samples,
                                                   const float* heights);
    ~BulletDynamicsTriangleMeshShape() override;

    /// Rebuilds the vertex heights and refits the tree to Z from minHeight to maxHeight (with a margin).
    void setRange(float minHeight, float maxHeight) override;

    OwnedTriangleMesh* getMesh() const;
    const std::vector<float>& getVertices() const;
    const std::vector<unsigned int>& getIndices() const;
    void setOwner(BulletDynamicsHeightFieldBody* body) { owner = body; }

private:
    BulletDynamicsTriangleMeshShape(OwnedTriangleMesh* mesh, const gmtl::Vec2f& size,
                                    const gmtl::Vec2i& samples, const float* heights);

    gmtl::Vec2f size;
    gmtl::Vec2i samples;
    const float* heights;
    BulletDynamicsHeightFieldBody* owner = nullptr;
};

} // namespace quorvis::dynamics_bullet
