/*
 * Answers grip requests for one rectangular patch and samples the terrain beneath it. The setters
 * only store the patch, load, frame and requests; executeQuery then drops the old answers, reads
 * the soil at the centre, fills the coefficients, and refreshes the normal and the soil columns. A
 * later setter call does not update those answers, so the query has to be run again. The plate
 * modifier is built from the current frame and area and needs no query.
 */
#include "platform/dt/SoilTractionQuery.h"

#include "platform/dt/DynamicTerrainDataProvider.h"
#include "platform/dt/HeightMapManager.h"
#include "platform/dt/SoilAttributeMap.h"
#include "platform/dt/SoilAttributeMapManager.h"
#include "platform/dt/SoilProfile.h"
#include "platform/dt/SoilTraction.h"
#include "platform/gmtl/Matrix.h"
#include "platform/gmtl/VecOps.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{
namespace
{

// Thickness of the plate tool a patch presses with (m).
constexpr double plateThickness = 0.1;

// Drops z before normalizing, so a patch lying on a slope still gets a unit heading in plan view.
gmtl::Vec3d horizontal(const gmtl::Vec3d& v)
{
    gmtl::Vec3d h(v[0], v[1], 0.0);
    gmtl::normalize(h);
    return h;
}

} // namespace

SoilTractionQuery::SoilTractionQuery(const DynamicTerrainDataProvider& provider) : provider(provider) {}

void SoilTractionQuery::setContactArea(double length, double width)
{
    contactArea = {length, width};
}

void SoilTractionQuery::addRequest(int result)
{
    if (result != STATIC_TRACTION && result != KINETIC_TRACTION)
        return;
    // Requests persist across queries, so a repeated one must not be added twice.
    if (std::find(requests.begin(), requests.end(), result) == requests.end())
        requests.push_back(result);
}

void SoilTractionQuery::setTransform(const gmtl::Vec3d& newPosition, const gmtl::Vec3d& newForward,
                                     const gmtl::Vec3d& newUp)
{
    position = newPosition;
    gmtl::Vec3d f(newForward), u(newUp);
    // Tested on copies, so a rejected pair leaves the old directions intact although the position
    // has already moved. For unit vectors the cross product's length is the sine of the angle
    // between them.
    if (gmtl::normalize(f) <= 0.0 || gmtl::normalize(u) <= 0.0 || gmtl::length(gmtl::cross(f, u)) < 1e-9)
        return;
    forward = f;
    up = u;
}

bool SoilTractionQuery::executeQuery()
{
    results.clear();
    soilPosts.clear();
    if (!provider.getHeightMapManager())
        return false;

    const SoilStrength soil = provider.getSoilStrengthAtLocation(position);
    const double area = contactArea.first * contactArea.second;
    // With 10 kPa, 30 degrees, 0.5 m^2 and 1000 kg this is 5000 / 9810 + 0.577, about 1.09.
    // Without a mass the area drops out and it is 0.2 + 0.577, about 0.78.
    const double grip = objectMass > 0.0 ? staticTractionCoefficient(soil.cohesion, soil.frictionAngle, area,
                                                                     objectMass * TRACTION_GRAVITY)
                                         : soil.cohesion / REFERENCE_PRESSURE + std::tan(soil.frictionAngle);
    const double shearModulus = SoilProfile::forTexture(float(soil.clay), float(soil.silt), float(soil.sand))
                                    .getParameters()
                                    .shearModulus;
    for (int request : requests)
        results[request] =
            request == STATIC_TRACTION ? grip : grip * slipShearFactor(contactArea.first, shearModulus);

    measureNormal();
    collectPosts();
    return true;
}

void SoilTractionQuery::measureNormal()
{
    const auto& spacing = provider.getHeightMapManager()->getPostSpacing();
    const double dx = spacing[0], dy = spacing[1];
    auto height = [&](double x, double y)
    { return provider.getHeightOfTerrainAtLocation(gmtl::Vec3d(position[0] + x, position[1] + y, 0.0)); };
    // Central differences reach one post to each side. A rise of 0.2 m between posts 2 m apart
    // gives a slope of 0.1, and the normal leans away from the rise as (-0.1, 0, 1) before
    // normalizing.
    const double slopeX = (height(dx, 0.0) - height(-dx, 0.0)) / (2.0 * dx);
    const double slopeY = (height(0.0, dy) - height(0.0, -dy)) / (2.0 * dy);
    normal = gmtl::Vec3d(-slopeX, -slopeY, 1.0);
    gmtl::normalize(normal);
}

void SoilTractionQuery::collectPosts()
{
    HeightMapManager& heights = *provider.getHeightMapManager();
    SoilAttributeMapManager* soil = provider.getSoilAttributeMapManager();
    const bool attributes = soil && soil->getAttributesEnabled();
    // With no soil manager the first of the known profiles stands in, so columns can still be
    // made.
    const SoilProfile* profile = soil ? soil->getCurrentSoilProfile() : &SoilProfile::all().front();

    const gmtl::Vec3d along = horizontal(forward);
    const gmtl::Vec3d across(along[1], -along[0], 0.0);
    const double halfLength = 0.5 * contactArea.first, halfWidth = 0.5 * contactArea.second;
    // Half extents of the axis-aligned box around the turned patch. A 2 by 1 m patch at 45 degrees
    // reaches 0.707 * 1 + 0.707 * 0.5, about 1.06 m, along both axes.
    const double reachX = std::fabs(along[0]) * halfLength + std::fabs(across[0]) * halfWidth;
    const double reachY = std::fabs(along[1]) * halfLength + std::fabs(across[1]) * halfWidth;
    const auto& spacing = heights.getPostSpacing();
    // Rounding inwards keeps posts within the box. A centre at 10.2 with reach 1 and spacing 0.5
    // covers posts 19 to 22. A patch smaller than the spacing can fall between posts, which leaves
    // the range empty and the loops idle.
    const int64_t i0 = int64_t(std::ceil((position[0] - reachX) / spacing[0]));
    const int64_t i1 = int64_t(std::floor((position[0] + reachX) / spacing[0]));
    const int64_t j0 = int64_t(std::ceil((position[1] - reachY) / spacing[1]));
    const int64_t j1 = int64_t(std::floor((position[1] + reachY) / spacing[1]));
    for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i)
        {
            const gmtl::Vec3d d(i * spacing[0] - position[0], j * spacing[1] - position[1], 0.0);
            // The box also holds posts beyond the corners of a turned patch, so each is measured
            // along the patch's own axes. Posts exactly on an edge count.
            if (std::fabs(gmtl::dot(d, along)) > halfLength || std::fabs(gmtl::dot(d, across)) > halfWidth)
                continue;
            if (!attributes)
            {
                soilPosts.push_back(profile->makePost());
                soilPosts.back().setPostArea(heights.getPostArea());
                continue;
            }
            const DynamicTerrainPagePost post = soil->toPagePost(i, j);
            // A post whose page cannot be had is skipped, so the list may hold fewer columns than
            // there are posts under the patch.
            if (SoilAttributeMap* page = soil->getOrCreateSoilAttributeMap(post.index))
                soilPosts.push_back(page->getPost(post.column, post.row));
        }
}

TerrainModifier SoilTractionQuery::getTransformedTerrainModifier() const
{
    // In the plate's own axes x runs across and y forward, which is why width goes to x and length
    // to y.
    const double hx = 0.5 * contactArea.second, hy = 0.5 * contactArea.first;
    auto corner = [&](double x, double y, double z) { return gmtl::Vec3d(x, y, z); };
    const gmtl::Vec3d b0 = corner(-hx, -hy, 0.0), b1 = corner(hx, -hy, 0.0), b2 = corner(hx, hy, 0.0),
                      b3 = corner(-hx, hy, 0.0);
    const gmtl::Vec3d t0 = corner(-hx, -hy, plateThickness), t1 = corner(hx, -hy, plateThickness),
                      t2 = corner(hx, hy, plateThickness), t3 = corner(-hx, hy, plateThickness);
    TerrainModifier plate;
    plate.addTriangle(b0, b1, b2);
    plate.addTriangle(b0, b2, b3);
    plate.addTriangle(t0, t2, t1);
    plate.addTriangle(t0, t3, t2);

    // Normalized because forward and up need not be perpendicular, which shortens their cross
    // product. The default frame gives (1, 0, 0).
    gmtl::Vec3d right = gmtl::cross(forward, up);
    gmtl::normalize(right);
    gmtl::Matrix44d placement;
    for (unsigned r = 0; r < 3; ++r)
    {
        // The directions fill columns, so a plate point (x, y, z) lands at position + x right + y
        // forward + z up.
        placement(r, 0) = right[r];
        placement(r, 1) = forward[r];
        placement(r, 2) = up[r];
        placement(r, 3) = position[r];
    }
    return plate.transformBy(placement);
}

} // namespace dt
} // namespace quorvis
