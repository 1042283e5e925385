// Soil and height at a terrain-local point, as cutting and traction need them.
#pragma once

#include "platform/gmtl/Vec.h"

namespace quorvis
{
namespace dt
{

class HeightMap;
class HeightMapManager;
class SoilAttributeMapManager;

/// The soil a tool meets at a point, in SI units (angles in radians).
struct SoilStrength
{
    double unitWeight = 0.0;        ///< N/m^3, of the soil as it lies (0 when unknown)
    double cohesion = 0.0;          ///< Pa
    double adhesion = 0.0;          ///< soil-tool adhesion, Pa
    double frictionAngle = 0.0;     ///< phi
    double toolFrictionAngle = 0.0; ///< delta
    double clay = 0.0;              ///< shares of the solids, 0..1
    double silt = 0.0;
    double sand = 0.0;
    double waterVolume = 0.0;     ///< water share of the volume, 0..1
    double sinkageExponent = 0.0; ///< Bekker-Wong n
    double kc = 0.0;              ///< Bekker-Wong k_c, N/m^(n+1)
    double kphi = 0.0;            ///< Bekker-Wong k_phi, N/m^(n+2)
};

/// Answers from the top soil at a point: its page's soil column when soil attributes are on, else the
/// current soil profile with the state the heights tell (loose above the undisturbed surface). Pages are
/// made where first asked for. Without a height manager every answer is that of flat undisturbed ground
/// at height 0.
///
/// Compaction keeps the data model's one meaning: 0 loose (dug, poured, slid), 1 pressed by a tool to
/// full compaction, undisturbed ground at its profile's bank value in between. With soil attributes off a
/// push-down leaves no pressed layer, so the answers there are those of undisturbed ground.
class DynamicTerrainDataProvider
{
public:
    /// Not owned.
    void setHeightMapManager(HeightMapManager* manager) { heightMapManager = manager; }
    void setSoilAttributeMapManager(SoilAttributeMapManager* manager) { soilAttributeMapManager = manager; }
    HeightMapManager* getHeightMapManager() const { return heightMapManager; }
    SoilAttributeMapManager* getSoilAttributeMapManager() const { return soilAttributeMapManager; }

    /// Interpolated terrain height (m) under the point's x and y.
    double getHeightOfTerrainAtLocation(const gmtl::Vec3d& location) const;
    /// Degree of compaction of the top soil: 0 loose, undisturbed at the bank value, 1 pressed.
    double getSoilCompactionAtLocation(const gmtl::Vec3d& location) const;
    /// A tool can start to cut into the surface: true unless its top layer is pressed to compaction 1.
    bool isSurfacePenetrable(const gmtl::Vec3d& location) const;
    /// Cohesion of the top soil in Pa (the soil layers keep kPa).
    double getSoilCohesionAtLocation(const gmtl::Vec3d& location) const;
    /// What the soil-resistance model needs of the top soil.
    SoilStrength getSoilStrengthAtLocation(const gmtl::Vec3d& location) const;

private:
    HeightMap* page(const gmtl::Vec3d& location) const;
    bool attributesOn() const;

    HeightMapManager* heightMapManager = nullptr;
    SoilAttributeMapManager* soilAttributeMapManager = nullptr;
};

} // namespace dt
} // namespace quorvis
