// A collision shape made by the world; one shape may be shared by several bodies.
#pragma once

#include "dynamics/Types.h"
#include "platform/gmtl/Vec.h"

#include <memory>

namespace quorvis::dynamics
{

class Geom;

/// Owned by its creator and deleted with delete; it must outlive every body that holds it.
class DynamicsCollisionShape
{
public:
    virtual ~DynamicsCollisionShape() = default;
    virtual void setScale(const gmtl::Vec3f& scale) = 0;
    virtual gmtl::Vec3f getScale() const = 0;
    /// The height range of a height-field page; does nothing for other shapes.
    virtual void setRange(float minHeight, float maxHeight) = 0;
    virtual DynamicsShapeType::Enum getShapeType() = 0;
    /// The geometry the shape was made from; empty for shapes not made from a Geom.
    virtual std::shared_ptr<Geom> getGeometry() = 0;
};

} // namespace quorvis::dynamics
