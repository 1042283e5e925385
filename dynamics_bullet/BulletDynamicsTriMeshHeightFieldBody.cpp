/*
 * Adds a height page built from triangles to the body's compound shape. The page is checked and
 * its mesh built before anything on the body changes, so a failure returns null and leaves the
 * body as it was. After that the page learns its owner, through which it later reports changes and
 * its own deletion.
 */
#include "dynamics_bullet/BulletDynamicsTriMeshHeightFieldBody.h"

#include "dynamics_bullet/BulletDynamicsTriangleMeshShape.h"
#include "logging/Logger.h"

#include <btBulletDynamicsCommon.h>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_bullet
{

dynamics::DynamicsCollisionShape*
BulletDynamicsTriMeshHeightFieldBody::addPage(void*, const gmtl::Vec3f& origin, const gmtl::Vec2f& size,
                                              const gmtl::Vec2i& samples, float* heights, float, float)
{
    if (!checkPage(size, samples, heights))
        return nullptr;
    BulletDynamicsTriangleMeshShape* page = BulletDynamicsTriangleMeshShape::create(size, samples, heights);
    if (!page)
        return nullptr;
    QUORVIS_LOG(dynamicsLog, LEVEL_INFO,
                "Adjusting height field pos by " << size[0] * 0.5f << " " << size[1] * 0.5f << " " << 0);
    const btCollisionShape* mesh = page->getBulletCollisionShape();
    // The mesh is centred on its own origin while the page is placed by its corner, hence the half
    // size: origin (10, 20, 5) and size 100 by 60 give a centre of (60, 50). Lowering by the
    // margin makes up for the shell Bullet keeps around the triangles.
    const btTransform at(
        btQuaternion::getIdentity(),
        btVector3(origin[0] + size[0] * 0.5f, origin[1] + size[1] * 0.5f, origin[2] - mesh->getMargin()));
    getCompound()->addChildShape(at, page->getBulletCollisionShape());
    getRigidBody()->setCollisionShape(getCompound());
    page->setOwner(this);
    refreshBounds();
    return page;
}

} // namespace quorvis::dynamics_bullet
