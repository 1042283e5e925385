// What the soil-resistance processor needs of a bucket for one substep.
#pragma once

#include "platform/dt/Types.h"
#include "platform/gmtl/Quat.h"
#include "platform/gmtl/Vec.h"

namespace quorvis
{
namespace dt
{

/// Poses and directions are terrain-local (world) unless said otherwise; lengths in metres, angles in
/// radians. The bucket's fixed values (unit weight and tool friction defaults, bearing length, lip
/// thickness) are set once by its owner.
class BucketSoilResistanceInput
{
public:
    /// Pose of the bucket body at the start of the substep.
    void setStartPose(const gmtl::Vec3d& position, const gmtl::Quatd& rotation);
    /// Pose of the bucket body now: it places the entrance centre.
    void setCurrentPose(const gmtl::Vec3d& position, const gmtl::Quatd& rotation);
    /// Length (m) of the bucket floor behind the edge that bears on the soil beneath.
    void setBearingLength(double metres) { bearingLength = metres; }
    /// How deep the entrance is below the terrain surface (m, 0 or more).
    void setEntranceDepth(double metres) { entranceDepth = metres < 0.0 ? 0.0 : metres; }
    double getEntranceDepth() const { return entranceDepth; }
    /// Unit weight (N/m^3) of the soil where the terrain gives none.
    void setDefaultUnitWeight(double value) { defaultUnitWeight = value; }
    /// Angle of the teeth below the horizontal (pi / 2 pointing straight down, negative pointing up).
    void setTeethAngle(double radians) { teethAngle = radians; }
    /// Mass of the bucket body (kg).
    void setBucketMass(double kilograms) { bucketMass = kilograms; }
    /// Soil-tool friction angle (radians) where the terrain gives none.
    void setDefaultToolFrictionAngle(double radians) { defaultToolFrictionAngle = radians; }
    /// Where a test push-down of the bucket met the terrain, deepest first.
    void setContactPoints(const TerrainContactPoints& points) { contactPoints = points; }
    /// Unit direction in which the teeth point.
    void setCuttingDirection(const gmtl::Vec3d& direction) { cuttingDirection = direction; }
    /// Thickness (m) of the cutting edge, the bearing width of the teeth as they press into soil.
    void setLipThickness(float metres) { lipThickness = metres; }
    /// Centre of the soil entrance in the bucket body's frame.
    void setEntranceCenter(const gmtl::Vec3d& bodyFrame) { entranceCenter = bodyFrame; }
    /// Width (m) of the soil entrance, the width w of the cut.
    void setEntranceWidth(double metres) { entranceWidth = metres < 0.0 ? 0.0 : metres; }

    const gmtl::Vec3d& getStartPosition() const { return startPosition; }
    const gmtl::Quatd& getStartRotation() const { return startRotation; }
    const gmtl::Vec3d& getCurrentPosition() const { return currentPosition; }
    const gmtl::Quatd& getCurrentRotation() const { return currentRotation; }
    double getBearingLength() const { return bearingLength; }
    double getDefaultUnitWeight() const { return defaultUnitWeight; }
    double getTeethAngle() const { return teethAngle; }
    double getBucketMass() const { return bucketMass; }
    double getDefaultToolFrictionAngle() const { return defaultToolFrictionAngle; }
    const TerrainContactPoints& getContactPoints() const { return contactPoints; }
    const gmtl::Vec3d& getCuttingDirection() const { return cuttingDirection; }
    float getLipThickness() const { return lipThickness; }
    const gmtl::Vec3d& getEntranceCenter() const { return entranceCenter; }
    double getEntranceWidth() const { return entranceWidth; }
    /// The entrance centre placed at the current pose.
    gmtl::Vec3d getEntranceLocation() const;

private:
    gmtl::Vec3d startPosition;
    gmtl::Quatd startRotation;
    gmtl::Vec3d currentPosition;
    gmtl::Quatd currentRotation;
    double bearingLength = 0.0;
    double entranceDepth = 0.0;
    double defaultUnitWeight = 0.0;
    double teethAngle = 0.0;
    double bucketMass = 0.0;
    double defaultToolFrictionAngle = 0.0;
    TerrainContactPoints contactPoints;
    gmtl::Vec3d cuttingDirection;
    float lipThickness = 0.0f;
    gmtl::Vec3d entranceCenter;
    double entranceWidth = 0.0;
};

} // namespace dt
} // namespace quorvis
