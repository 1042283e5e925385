// A static body made of terrain height pages.
#pragma once

#include "platform/gmtl/Vec.h"

namespace quorvis::dynamics
{

class DynamicsBody;
class DynamicsCollisionShape;

/// Made by DynamicsWorld::createHeightField and owned by its caller.
class DynamicsHeightFieldBody
{
public:
    virtual ~DynamicsHeightFieldBody() = default;
    /// Adds a page of samples.x columns by samples.y rows of heights (row-major) covering size metres from
    /// the world position origin. page is the caller's own key. Unless copiesSamples(), the heights are
    /// read in place and must outlive the page. The returned shape belongs to the caller, who deletes it
    /// after deletePage.
    virtual DynamicsCollisionShape* addPage(void* page, const gmtl::Vec3d& origin, const gmtl::Vec2f& size,
                                            const gmtl::Vec2i& samples, float* heights, float minHeight,
                                            float maxHeight) = 0;
    /// Writes new heights into a region of a page, from the first corner up to the second.
    virtual void updatePage(DynamicsCollisionShape* page, const gmtl::Vec2i& from, const gmtl::Vec2i& to,
                            const float* heights) = 0;
    /// Whether addPage copies the heights instead of reading them in place.
    virtual bool copiesSamples() const = 0;
    /// Takes a page made by addPage out of the body; the shape itself is not deleted.
    virtual void deletePage(DynamicsCollisionShape* page) = 0;
    /// This height field as the body the world and the collision callbacks know.
    virtual DynamicsBody* asBody() = 0;
};

} // namespace quorvis::dynamics
