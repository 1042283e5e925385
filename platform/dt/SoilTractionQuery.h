// How much grip the soil under one contact patch of a track or wheel gives, and where the patch presses.
#pragma once

#include "platform/dt/SoilAttributePost.h"
#include "platform/dt/TerrainModifier.h"
#include "platform/gmtl/Vec.h"

#include <map>
#include <utility>
#include <vector>

namespace quorvis
{
namespace dt
{

class DynamicTerrainDataProvider;

/// A rectangular contact patch (length along the forward direction, width across it) lying at a position
/// on the terrain. `executeQuery` reads the top soil at the patch centre and answers the requested results
/// as coefficients of the normal load (see SoilTraction.h for the models):
/// - STATIC_TRACTION (1): Mohr-Coulomb, (A c + W tan phi) / W;
/// - KINETIC_TRACTION (0): the static value times the Janosi-Hanamoto mean factor at a slip of the contact
///   length (a track spinning on the spot shears the soil under it over its whole length).
/// The load W is the object mass times 9.81 m/s^2. With an object mass of 0 the cohesion term is taken
/// against the load the patch carries at REFERENCE_PRESSURE, so it becomes c / 50 kPa: the caller then
/// scales the coefficient by its own load. Water on top gives no grip (both 0).
///
/// Material, force of motion and speed are kept for the caller; the soil models here do not use them.
class SoilTractionQuery
{
public:
    static constexpr int KINETIC_TRACTION = 0;
    static constexpr int STATIC_TRACTION = 1;
    /// Ground pressure (Pa) the cohesion term assumes when no object mass is given.
    static constexpr double REFERENCE_PRESSURE = 50000.0;

    /// The provider is not owned and must outlive the query.
    explicit SoilTractionQuery(const DynamicTerrainDataProvider& provider);

    void setContactArea(double length, double width);
    /// (length, width) in metres.
    const std::pair<double, double>& getContactArea() const { return contactArea; }
    void setContactMaterial(int material) { contactMaterial = material; }
    void setObjectForceOfMotion(double force) { forceOfMotion = force; }
    void setObjectMass(double mass) { objectMass = mass; }
    void setObjectSpeed(double speed) { objectSpeed = speed; }
    int getContactMaterial() const { return contactMaterial; }
    double getObjectForceOfMotion() const { return forceOfMotion; }
    double getObjectMass() const { return objectMass; }
    double getObjectSpeed() const { return objectSpeed; }

    /// Asks for a result (STATIC_TRACTION or KINETIC_TRACTION); others are ignored.
    void addRequest(int result);
    /// The patch centre (terrain-local) and its forward and up directions; they need not be unit length.
    /// Directions of zero length, or parallel ones, keep the previous frame.
    void setTransform(const gmtl::Vec3d& position, const gmtl::Vec3d& forward, const gmtl::Vec3d& up);

    /// Reads the soil under the patch. False, with no results, when there is no terrain to ask.
    bool executeQuery();
    /// Result id -> coefficient, from the last query.
    const std::map<int, double>& getResults() const { return results; }
    /// Unit upward normal of the terrain surface at the patch centre, from the last query ((0, 0, 1) before).
    const gmtl::Vec3d& getNormal() const { return normal; }
    /// The patch centre of the last transform.
    const gmtl::Vec3d& getCenterOrigin() const { return position; }
    /// The soil columns of the posts under the patch at the last query (copies), in row order.
    const std::vector<SoilAttributePost>& getSoilPosts() const { return soilPosts; }
    /// The patch as a thin plate tool whose underside lies at the centre, placed by the last transform.
    TerrainModifier getTransformedTerrainModifier() const;

private:
    void collectPosts();
    void measureNormal();

    const DynamicTerrainDataProvider& provider;
    std::pair<double, double> contactArea{1.0, 1.0};
    int contactMaterial = 0;
    double forceOfMotion = 0.0;
    double objectMass = 0.0;
    double objectSpeed = 0.0;
    std::vector<int> requests;
    gmtl::Vec3d position{0.0, 0.0, 0.0};
    gmtl::Vec3d forward{0.0, 1.0, 0.0};
    gmtl::Vec3d up{0.0, 0.0, 1.0};
    gmtl::Vec3d normal{0.0, 0.0, 1.0};
    std::map<int, double> results;
    std::vector<SoilAttributePost> soilPosts;
};

} // namespace dt
} // namespace quorvis
