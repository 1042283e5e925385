// A collision shape over a Bullet shape, with the geometry it was made from.
#pragma once

#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/Geom.h"

#include <memory>

class btCollisionShape;

namespace quorvis::dynamics_bullet
{

/// Owns its Bullet shape, whose user pointer is this object.
class BulletDynamicsCollisionShape : public dynamics::DynamicsCollisionShape
{
public:
    explicit BulletDynamicsCollisionShape(
        btCollisionShape* shape = nullptr,
        dynamics::DynamicsShapeType::Enum type = dynamics::DynamicsShapeType::COMPOUND,
        std::shared_ptr<dynamics::Geom> geometry = nullptr);
    ~BulletDynamicsCollisionShape() override;

    BulletDynamicsCollisionShape(const BulletDynamicsCollisionShape&) = delete;
    BulletDynamicsCollisionShape& operator=(const BulletDynamicsCollisionShape&) = delete;

    void setScale(const gmtl::Vec3f& scale) override;
    gmtl::Vec3f getScale() const override;
    /// Does nothing except on height-field pages.
    void setRange(float minHeight, float maxHeight) override;
    dynamics::DynamicsShapeType::Enum getShapeType() override;
    std::shared_ptr<dynamics::Geom> getGeometry() override;

    btCollisionShape* getBulletCollisionShape() const { return shape.get(); }

    /// The shape for geom (copied), or null for an unknown kind or unusable data (logged).
    static BulletDynamicsCollisionShape* create(const dynamics::Geom& geom);

private:
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<dynamics::Geom> geometry;
    dynamics::DynamicsShapeType::Enum type;
};

} // namespace quorvis::dynamics_bullet
