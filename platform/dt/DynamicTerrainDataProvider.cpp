/*
 * Answers point queries about height and soil by combining the height pages, the soil columns and
 * the soil profiles. The height and compaction queries go through the page under the point, while
 * cohesion is taken from the full strength query. That query first settles which top layer
 * applies, then mixes the layer's own density and cohesion with friction and sinkage parameters
 * looked up by its texture. Both managers may be null, and the code falls back step by step to a
 * profile's top layer.
 */
#include "platform/dt/DynamicTerrainDataProvider.h"

#include "platform/dt/HeightMap.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"

#include <cmath>

namespace quorvis
{
namespace dt
{
namespace
{

constexpr double degrees = 3.14159265358979323846 / 180.0;
constexpr double kilo = 1000.0;
constexpr double gravity = 9.81;
// Loose soil thinner than this is the undisturbed surface (as the height pages count it).
constexpr float looseHeight = 1e-4f;

} // namespace

HeightMap* DynamicTerrainDataProvider::page(const gmtl::Vec3d& location) const
{
    if (!heightMapManager)
        return nullptr;
    return heightMapManager->getOrCreateHeightMap(heightMapManager->toDynamicTerrainPageIndex(location));
}

bool DynamicTerrainDataProvider::attributesOn() const
{
    return soilAttributeMapManager && soilAttributeMapManager->getAttributesEnabled();
}

double DynamicTerrainDataProvider::getHeightOfTerrainAtLocation(const gmtl::Vec3d& location) const
{
    const HeightMap* map = page(location);
    if (!map)
        return 0.0;
    // The interpolation works in fractional post coordinates of this page, so the terrain-local
    // point is converted first.
    const gmtl::Vec2d grid = map->terrainLocalCoordToGrid(location);
    return map->getInterpolatedHeightGridCoord(grid[0], grid[1]);
}

double DynamicTerrainDataProvider::getSoilCompactionAtLocation(const gmtl::Vec3d& location) const
{
    if (const HeightMap* map = page(location))
        return map->getSoilCompactionAtPageCoord(map->toPageLocal(location));
    // Without a page the answer is the top layer of the current profile, or of the first known
    // profile when no soil manager is set.
    const SoilProfile* profile = soilAttributeMapManager ? soilAttributeMapManager->getCurrentSoilProfile()
                                                         : &SoilProfile::all().front();
    return profile->getLayers().front().getDegreeOfCompaction();
}

bool DynamicTerrainDataProvider::isSurfacePenetrable(const gmtl::Vec3d& location) const
{
    return getSoilCompactionAtLocation(location) < 1.0;
}

double DynamicTerrainDataProvider::getSoilCohesionAtLocation(const gmtl::Vec3d& location) const
{
    // Going through the full strength query keeps the two consistent: water gives 0 here as well.
    return getSoilStrengthAtLocation(location).cohesion;
}

SoilStrength DynamicTerrainDataProvider::getSoilStrengthAtLocation(const gmtl::Vec3d& location) const
{
    // The top layer: the page's column, or the current profile's top layer in the state the heights tell.
    SoilAttributeSegment top;
    if (attributesOn() && heightMapManager)
    {
        // Soil columns are addressed by post numbers counted across the whole terrain, not within
        // a page. With a spacing of 0.5 m, x = 7.6 gives 15.2 and so post 15.
        const auto& spacing = heightMapManager->getPostSpacing();
        top = soilAttributeMapManager->getTopSegment(int64_t(std::llround(location[0] / spacing[0])),
                                                     int64_t(std::llround(location[1] / spacing[1])));
    }
    // The segment is still invalid when attributes are off, when there is no height manager, or
    // when the lookup gave no usable layer.
    if (!top.valid())
    {
        const SoilProfile* profile = soilAttributeMapManager
                                         ? soilAttributeMapManager->getCurrentSoilProfile()
                                         : &SoilProfile::all().front();
        top = profile->getLayers().front();
        bool loose = false;
        if (const HeightMap* map = page(location))
        {
            uint32_t column = 0, row = 0;
            map->nearestPost(map->terrainLocalCoordToGrid(location), column, row);
            loose = map->getLooseSoilOffset(column, row) > looseHeight;
        }
        if (loose)
            top.loosen();
    }

    SoilStrength strength;
    // Water has no strength: every field stays 0, including the unit weight.
    if (top.isWater())
        return strength;
    // Friction, adhesion and sinkage values belong to the texture, so they come from the profile
    // matching the layer's clay, silt and sand shares.
    const SoilParameters& p =
        SoilProfile::forTexture(top.getClayPercentage(), top.getSiltPercentage(), top.getSandPercentage())
            .getParameters();
    strength.unitWeight = top.getBulkWetDensity() * gravity;
    // Example for the adhesion below: a texture with cohesion 20 and adhesion 10, in a layer whose
    // cohesion is 5, gives 10 * 5 / 20 = 2.5 kPa, or 2500 Pa. A texture without cohesion gets 0,
    // which avoids dividing by zero.
    strength.cohesion = top.getCohesion() * kilo;
    // Adhesion follows the cohesion of the soil as it lies.
    strength.adhesion = p.cohesion > 0.0f ? p.adhesion * top.getCohesion() / p.cohesion * kilo : 0.0;
    strength.frictionAngle = p.frictionAngle * degrees;
    strength.toolFrictionAngle = p.toolFrictionAngle * degrees;
    strength.clay = top.getClayPercentage();
    strength.silt = top.getSiltPercentage();
    strength.sand = top.getSandPercentage();
    strength.waterVolume = top.getWaterVolumePercentage();
    strength.sinkageExponent = p.sinkageExponent;
    strength.kc = p.kc * kilo;
    strength.kphi = p.kphi * kilo;
    return strength;
}

} // namespace dt
} // namespace quorvis
