// Test double of a collision shape: keeps what it is told and the geometry it was made from.
#pragma once

#include "dynamics/DynamicsCollisionShape.h"
#include "dynamics/Geom.h"

namespace quorvis::dynamics::testing
{

class FakeCollisionShape : public DynamicsCollisionShape
{
public:
    FakeCollisionShape(DynamicsShapeType::Enum type, std::shared_ptr<Geom> geometry)
        : type(type), geometry(std::move(geometry))
    {
    }

    void setScale(const gmtl::Vec3f& s) override { scale = s; }
    gmtl::Vec3f getScale() const override { return scale; }
    void setRange(float min, float max) override
    {
        minHeight = min;
        maxHeight = max;
    }
    DynamicsShapeType::Enum getShapeType() override { return type; }
    std::shared_ptr<Geom> getGeometry() override { return geometry; }

    DynamicsShapeType::Enum type;
    std::shared_ptr<Geom> geometry;
    gmtl::Vec3f scale{1.0f, 1.0f, 1.0f};
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
};

} // namespace quorvis::dynamics::testing
