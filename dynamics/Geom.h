// Value descriptions of collision geometry, turned into shapes by DynamicsWorld::createCollisionShape.
#pragma once

#include "dynamics/Types.h"
#include "platform/gmtl/Vec.h"

#include <memory>
#include <vector>

namespace quorvis::dynamics
{

/// Base of the geometry kinds; getType answers the DynamicsShapeType value of the kind (0 to 5).
class Geom
{
public:
    virtual ~Geom() = default;
    virtual int getType() const = 0;
    /// A copy of the same kind and data.
    virtual std::shared_ptr<Geom> clone() const = 0;
};

namespace detail
{
// getType and clone for a geometry kind that is copied by value.
template <typename Derived, int Kind> class GeomKind : public Geom
{
public:
    int getType() const override { return Kind; }
    std::shared_ptr<Geom> clone() const override
    {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
};
} // namespace detail

class SphereGeom : public detail::GeomKind<SphereGeom, DynamicsShapeType::SPHERE>
{
public:
    explicit SphereGeom(float radius = 0.0f) : radius(radius) {}
    float radius;
};

/// A plane through the shape's origin.
class PlaneGeom : public detail::GeomKind<PlaneGeom, DynamicsShapeType::PLANE>
{
public:
    PlaneGeom() = default;
    explicit PlaneGeom(const gmtl::Vec3f& normal) : normal(normal) {}
    /// Carried for file formats that have them; no back end reads them.
    float reserved0 = 0.0f;
    float reserved1 = 0.0f;
    float reserved2 = 0.0f;
    gmtl::Vec3f normal;
};

/// A cylinder along its local Y axis.
class CylinderGeom : public detail::GeomKind<CylinderGeom, DynamicsShapeType::CYLINDER>
{
public:
    CylinderGeom(float radius = 0.0f, float halfHeight = 0.0f) : radius(radius), halfHeight(halfHeight) {}
    float radius;
    float halfHeight;
};

class BoxGeom : public detail::GeomKind<BoxGeom, DynamicsShapeType::BOX>
{
public:
    BoxGeom() = default;
    explicit BoxGeom(const gmtl::Vec3f& halfExtents) : halfExtents(halfExtents) {}
    gmtl::Vec3f halfExtents;
};

class ConvexHullGeom : public detail::GeomKind<ConvexHullGeom, DynamicsShapeType::CONVEX_HULL>
{
public:
    ConvexHullGeom() = default;
    explicit ConvexHullGeom(std::vector<gmtl::Vec3f> points) : points(std::move(points)) {}
    std::vector<gmtl::Vec3f> points;
};

/// Triangles as three vertex indices each.
class TriangleMeshGeom : public detail::GeomKind<TriangleMeshGeom, DynamicsShapeType::TRIANGLE_MESH>
{
public:
    TriangleMeshGeom() = default;
    TriangleMeshGeom(std::vector<gmtl::Vec3f> vertices, std::vector<int> indices)
        : vertices(std::move(vertices)), indices(std::move(indices))
    {
    }
    std::vector<gmtl::Vec3f> vertices;
    std::vector<int> indices;
};

} // namespace quorvis::dynamics
