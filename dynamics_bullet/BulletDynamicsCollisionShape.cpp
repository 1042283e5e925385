#include "dynamics_bullet/BulletDynamicsCollisionShape.h"

#include "dynamics_bullet/OwnedTriangleMesh.h"
#include "logging/Logger.h"
#include "platform/gmtl/BulletConvert.h"

#include <btBulletCollisionCommon.h>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_bullet
{

namespace
{
btCollisionShape* makeBulletShape(const dynamics::Geom& geom)
{
    switch (geom.getType())
    {
    case dynamics::DynamicsShapeType::SPHERE:
        return new btSphereShape(static_cast<const dynamics::SphereGeom&>(geom).radius);
    case dynamics::DynamicsShapeType::PLANE:
        return new btStaticPlaneShape(gmtl::toBullet(static_cast<const dynamics::PlaneGeom&>(geom).normal),
                                      0.0f);
    case dynamics::DynamicsShapeType::CYLINDER:
    {
        const auto& cylinder = static_cast<const dynamics::CylinderGeom&>(geom);
        return new btCylinderShape(btVector3(cylinder.radius, cylinder.halfHeight, cylinder.radius));
    }
    case dynamics::DynamicsShapeType::BOX:
        return new btBoxShape(gmtl::toBullet(static_cast<const dynamics::BoxGeom&>(geom).halfExtents));
    case dynamics::DynamicsShapeType::CONVEX_HULL:
    {
        auto* hull = new btConvexHullShape();
        for (const gmtl::Vec3f& point : static_cast<const dynamics::ConvexHullGeom&>(geom).points)
            hull->addPoint(gmtl::toBullet(point), false);
        hull->recalcLocalAabb();
        return hull;
    }
    case dynamics::DynamicsShapeType::TRIANGLE_MESH:
    {
        const auto& mesh = static_cast<const dynamics::TriangleMeshGeom&>(geom);
        std::vector<float> vertices;
        vertices.reserve(mesh.vertices.size() * 3);
        for (const gmtl::Vec3f& v : mesh.vertices)
            vertices.insert(vertices.end(), {v[0], v[1], v[2]});
        std::vector<unsigned int> indices(mesh.indices.begin(), mesh.indices.end());
        return OwnedTriangleMesh::create(std::move(vertices), std::move(indices)).release();
    }
    default:
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR,
                    "createCollisionShape: unknown geometry kind " << geom.getType());
        return nullptr;
    }
}
} // namespace

BulletDynamicsCollisionShape::BulletDynamicsCollisionShape(btCollisionShape* shape,
                                                           dynamics::DynamicsShapeType::Enum type,
                                                           std::shared_ptr<dynamics::Geom> geometry)
    : shape(shape), geometry(std::move(geometry)), type(type)
{
    if (shape)
        shape->setUserPointer(this);
}

BulletDynamicsCollisionShape::~BulletDynamicsCollisionShape() = default;

BulletDynamicsCollisionShape* BulletDynamicsCollisionShape::create(const dynamics::Geom& geom)
{
    std::shared_ptr<dynamics::Geom> copy = geom.clone();
    btCollisionShape* bulletShape = makeBulletShape(*copy);
    if (!bulletShape)
        return nullptr;
    const auto type = static_cast<dynamics::DynamicsShapeType::Enum>(copy->getType());
    return new BulletDynamicsCollisionShape(bulletShape, type, std::move(copy));
}

void BulletDynamicsCollisionShape::setScale(const gmtl::Vec3f& scale)
{
    if (shape)
        shape->setLocalScaling(gmtl::toBullet(scale));
}

gmtl::Vec3f BulletDynamicsCollisionShape::getScale() const
{
    return shape ? gmtl::fromBullet(shape->getLocalScaling()) : gmtl::Vec3f(1.0f, 1.0f, 1.0f);
}

void BulletDynamicsCollisionShape::setRange(float, float) {}

dynamics::DynamicsShapeType::Enum BulletDynamicsCollisionShape::getShapeType()
{
    return type;
}

std::shared_ptr<dynamics::Geom> BulletDynamicsCollisionShape::getGeometry()
{
    return geometry;
}

} // namespace quorvis::dynamics_bullet
