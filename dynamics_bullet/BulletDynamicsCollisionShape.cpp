/*
 * Turns a geometry description into a Bullet shape and keeps the two together in one wrapper.
 * create clones the geometry, geometryFault checks the clone, makeBulletShape builds the matching
 * Bullet object, and the constructor takes ownership of it and sets its user pointer, which leads
 * from a btCollisionShape back to its wrapper. Bad data or an unknown kind is logged and comes out
 * as null, so callers of create have to test the result.
 */
#include "dynamics_bullet/BulletDynamicsCollisionShape.h"

#include "dynamics_bullet/OwnedTriangleMesh.h"
#include "logging/Logger.h"
#include "platform/gmtl/BulletConvert.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

QUORVIS_LOG_CATEGORY(dynamicsLog, "dynamics");

namespace quorvis::dynamics_bullet
{

namespace
{
bool isFinite(const gmtl::Vec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// NaN and infinity fail, while zero passes, so a sphere of radius 0 or a flat box is accepted.
bool isSize(float v)
{
    return std::isfinite(v) && v >= 0.0f;
}

bool isSize(const gmtl::Vec3f& v)
{
    return isSize(v[0]) && isSize(v[1]) && isSize(v[2]);
}

// Why Bullet could not use the geometry, or empty when it can.
std::string geometryFault(const dynamics::Geom& geom)
{
    switch (geom.getType())
    {
    case dynamics::DynamicsShapeType::SPHERE:
        if (!isSize(static_cast<const dynamics::SphereGeom&>(geom).radius))
            return "a sphere radius must be finite and not negative";
        break;
    case dynamics::DynamicsShapeType::PLANE:
    {
        const gmtl::Vec3f& normal = static_cast<const dynamics::PlaneGeom&>(geom).normal;
        // Any nonzero length will do, because btStaticPlaneShape normalizes the normal; a zero one
        // has no direction to normalize.
        if (!isFinite(normal) || (normal[0] == 0.0f && normal[1] == 0.0f && normal[2] == 0.0f))
            return "a plane normal must be finite and not zero";
        break;
    }
    case dynamics::DynamicsShapeType::CYLINDER:
    {
        const auto& cylinder = static_cast<const dynamics::CylinderGeom&>(geom);
        if (!isSize(cylinder.radius) || !isSize(cylinder.halfHeight))
            return "a cylinder radius and half height must be finite and not negative";
        break;
    }
    case dynamics::DynamicsShapeType::BOX:
        if (!isSize(static_cast<const dynamics::BoxGeom&>(geom).halfExtents))
            return "box half extents must be finite and not negative";
        break;
    case dynamics::DynamicsShapeType::CONVEX_HULL:
    {
        const auto& points = static_cast<const dynamics::ConvexHullGeom&>(geom).points;
        if (points.empty())
            return "a convex hull needs at least one point";
        if (!std::all_of(points.begin(), points.end(), [](const gmtl::Vec3f& p) { return isFinite(p); }))
            return "convex hull points must be finite";
        break;
    }
    case dynamics::DynamicsShapeType::TRIANGLE_MESH:
    {
        const auto& mesh = static_cast<const dynamics::TriangleMeshGeom&>(geom);
        // Seven indices, for example, would make two triangles and leave one index over.
        if (mesh.indices.empty() || mesh.indices.size() % 3 != 0)
            return "a triangle mesh needs three indices per triangle and at least one triangle, not " +
                   std::to_string(mesh.indices.size()) + " indices";
        // Bullet follows the indices without bounds checks, so a bad one would read outside the
        // vertex array. With 4 vertices, 0 to 3 are valid and 4 is refused; an empty vertex list
        // fails at the first index.
        for (int index : mesh.indices)
            if (index < 0 || std::size_t(index) >= mesh.vertices.size())
                return "triangle mesh index " + std::to_string(index) + " is outside its " +
                       std::to_string(mesh.vertices.size()) + " vertices";
        if (!std::all_of(mesh.vertices.begin(), mesh.vertices.end(),
                         [](const gmtl::Vec3f& v) { return isFinite(v); }))
            return "triangle mesh vertices must be finite";
        break;
    }
    // Kinds without a case report no fault here; makeBulletShape rejects them as unknown in its
    // own default branch.
    default:
        break;
    }
    return std::string();
}

btCollisionShape* makeBulletShape(const dynamics::Geom& geom)
{
    // Checking before anything is allocated lets the cases below use the data untested and leaves
    // nothing to free on refusal.
    if (const std::string fault = geometryFault(geom); !fault.empty())
    {
        QUORVIS_LOG(dynamicsLog, LEVEL_ERROR, "createCollisionShape: " << fault);
        return nullptr;
    }
    switch (geom.getType())
    {
    case dynamics::DynamicsShapeType::SPHERE:
        return new btSphereShape(static_cast<const dynamics::SphereGeom&>(geom).radius);
    case dynamics::DynamicsShapeType::PLANE:
        // The plane constant 0 puts the plane through the shape's local origin, so any offset has
        // to come from the transform the shape is used with.
        return new btStaticPlaneShape(gmtl::toBullet(static_cast<const dynamics::PlaneGeom&>(geom).normal),
                                      0.0f);
    case dynamics::DynamicsShapeType::CYLINDER:
    {
        const auto& cylinder = static_cast<const dynamics::CylinderGeom&>(geom);
        // btCylinderShape takes half extents and has its axis along Y. Radius 0.5 and half height
        // 2 give (0.5, 2, 0.5), a cylinder 4 units high.
        return new btCylinderShape(btVector3(cylinder.radius, cylinder.halfHeight, cylinder.radius));
    }
    case dynamics::DynamicsShapeType::BOX:
        return new btBoxShape(gmtl::toBullet(static_cast<const dynamics::BoxGeom&>(geom).halfExtents));
    case dynamics::DynamicsShapeType::CONVEX_HULL:
    {
        auto* hull = new btConvexHullShape();
        // Passing false skips the bounding box update that addPoint would otherwise do for each
        // point. The single recalcLocalAabb after the loop is therefore required, or the box would
        // not match the points.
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
        // Flattens the vertices to x, y, z triples, so vertex i starts at element 3 * i.
        for (const gmtl::Vec3f& v : mesh.vertices)
            vertices.insert(vertices.end(), {v[0], v[1], v[2]});
        // geometryFault has already refused negative indices, so the conversion to unsigned keeps
        // every value.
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
    // The parameter hides the member of the same name; both hold the same pointer here. A wrapper
    // without a Bullet shape is allowed and has nothing to tag.
    if (shape)
        shape->setUserPointer(this);
}

// Defined here because the header only forward-declares btCollisionShape, and unique_ptr needs the
// complete type to delete it.
BulletDynamicsCollisionShape::~BulletDynamicsCollisionShape() = default;

BulletDynamicsCollisionShape* BulletDynamicsCollisionShape::create(const dynamics::Geom& geom)
{
    std::shared_ptr<dynamics::Geom> copy = geom.clone();
    // Built from the clone, so the geometry the wrapper returns is the one that was checked and
    // used.
    btCollisionShape* bulletShape = makeBulletShape(*copy);
    if (!bulletShape)
        return nullptr;
    // Read before the call below, since arguments are evaluated in no fixed order and copy could
    // already be moved from when its type is asked for.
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
    // Without a Bullet shape there is nowhere to keep a scale: setScale does nothing and this
    // reports 1 on each axis.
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
