// The terrain as one static body whose compound shape holds height-field pages.
#pragma once

#include "dynamics/DynamicsHeightFieldBody.h"
#include "dynamics_bullet/BulletDynamicsBody.h"

#include <optional>

class btCompoundShape;

namespace quorvis::dynamics_bullet
{

/// Pages read the caller's heights in place: they must stay valid while the page exists, and edits take
/// effect at the next collision test. Deleting the body does not delete pages.
class BulletDynamicsHeightFieldBody : public dynamics::DynamicsHeightFieldBody, public BulletDynamicsBody
{
public:
    explicit BulletDynamicsHeightFieldBody(BulletDynamicsWorld* world);
    ~BulletDynamicsHeightFieldBody() override;

    /// origin in world coordinates; null (logged) for fewer than 2 samples a side, a missing heights
    /// array, a size that is not positive or a height range that is not finite.
    dynamics::DynamicsCollisionShape* addPage(void* page, const gmtl::Vec3d& origin, const gmtl::Vec2f& size,
                                              const gmtl::Vec2i& samples, float* heights, float minHeight,
                                              float maxHeight) override;
    void updatePage(dynamics::DynamicsCollisionShape* page, const gmtl::Vec2i& from, const gmtl::Vec2i& to,
                    const float* heights) override;
    bool copiesSamples() const override;
    /// Takes the page out of the compound and the body's shape lists; the page shape is not deleted.
    void deletePage(dynamics::DynamicsCollisionShape* page) override;
    dynamics::DynamicsBody* asBody() override;

    /// A page changed its shape in place: refreshes its bounds in the compound, first moving it to
    /// centreHeight when given (a height field keeps its samples in place that way after a range change).
    void pageChanged(BulletDynamicsCollisionShape* page, std::optional<double> centreHeight);
    /// A page's shape changed in place: refresh the compound's and the body's bounds and drop the contacts
    /// cached against the old surface.
    void refreshBounds();

protected:
    btCompoundShape* getCompound() const;
    /// Checks the arguments that every page kind needs; logs and answers false when they are unusable.
    static bool checkPage(const gmtl::Vec2f& size, const gmtl::Vec2i& samples, const float* heights);
};

} // namespace quorvis::dynamics_bullet
