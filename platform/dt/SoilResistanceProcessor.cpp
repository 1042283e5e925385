/*
 * Turns the soil at a bucket's entrance and the bucket's geometry into three force vectors.
 * process clears the result first and then fills each force under its own conditions, so an early
 * return or a failed condition leaves a force at zero. Penetration is the texture-based pressure
 * over the edge area, capped by the bearing capacity computed just before it. The reference force
 * and the upper penetration value stay on the object and are overwritten by the next process call.
 */
#include "platform/dt/SoilResistanceProcessor.h"

#include "platform/dt/EarthMovingEquation.h"
#include "platform/gmtl/VecOps.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{
namespace
{

constexpr double pi = 3.14159265358979323846;
constexpr double degrees = pi / 180.0;
// Rakes flatter than this would make the wedge endless.
constexpr double minimumRake = 10.0 * degrees;

// Bearing capacity of a strip of width b at depth d (Pa): Prandtl's N_c, Reissner's N_q, Vesic's N_gamma.
double bearingCapacity(const SoilStrength& soil, double unitWeight, double d, double b)
{
    const double phi = soil.frictionAngle;
    const double t = std::tan(pi / 4.0 + phi / 2.0);
    const double nq = std::exp(pi * std::tan(phi)) * t * t;
    // At zero friction the quotient becomes 0 / 0, so its limit 2 + pi is used. Cohesion of 10 kPa
    // at the surface then gives about 51.4 kPa, as ngamma is also 0.
    const double nc = phi > 1e-6 ? (nq - 1.0) / std::tan(phi) : 2.0 + pi;
    const double ngamma = 2.0 * (nq + 1.0) * std::tan(phi);
    return soil.cohesion * nc + unitWeight * d * nq + 0.5 * unitWeight * b * ngamma;
}

} // namespace

double SoilResistanceProcessor::penetrationPressure(const SoilStrength& soil) const
{
    // The water term stops at 0, since a negative factor would turn the resistance into a pull.
    const double factor = (1.0 + clayIncrease * soil.clay + siltIncrease * soil.silt) *
                          std::max(1.0 - waterReduction * soil.waterVolume, 0.0);
    return std::max(baseSandResistance * factor, 0.0);
}

void SoilResistanceProcessor::process(const BucketSoilResistanceInput& input, SoilResistanceResult& result)
{
    result.reset();
    referenceForce = input.getBucketMass() * GRAVITY;
    upperPenetration = 0.0;
    if (!dataProvider)
        return;

    const SoilStrength soil = dataProvider->getSoilStrengthAtLocation(input.getEntranceLocation());
    const double unitWeight = soil.unitWeight > 0.0 ? soil.unitWeight : input.getDefaultUnitWeight();
    const double delta =
        soil.toolFrictionAngle > 0.0 ? soil.toolFrictionAngle : input.getDefaultToolFrictionAngle();
    const double d = input.getEntranceDepth();
    const double w = input.getEntranceWidth();
    const double b = input.getLipThickness();
    gmtl::Vec3d cut = input.getCuttingDirection();
    if (gmtl::normalize(cut) <= 0.0)
        return;
    const bool touching = input.getContactPoints().size() > 0;

    if (touching && d > 0.0)
    {
        WedgeCut wedge;
        wedge.unitWeight = unitWeight;
        wedge.cohesion = soil.cohesion;
        wedge.adhesion = soil.adhesion;
        wedge.frictionAngle = soil.frictionAngle;
        wedge.toolFrictionAngle = delta;
        // Keeps rake, tool friction and soil friction together at least minimumRake short of 180
        // degrees. With 20 and 30 degrees of friction the rake ends at 120.
        const double steepest = pi - delta - soil.frictionAngle - minimumRake;
        wedge.rakeAngle = std::min(std::max(input.getTeethAngle(), minimumRake), steepest);
        wedge.depth = d;
        wedge.width = w;
        result.separation = cut * -EarthMovingEquation::separationForce(wedge);

        // Stored before the angle test, so the getter reports it even when the teeth are too level
        // to penetrate.
        upperPenetration = bearingCapacity(soil, unitWeight, d, b) * w * b;
        // Straight down has cut[2] = -1 and gives 0, level gives 90 degrees. The clamp keeps
        // rounding from pushing acos out of its domain.
        const double fromGravity = std::acos(std::min(std::max(-cut[2], -1.0), 1.0));
        if (fromGravity <= maxPenetrationAngle * degrees)
        {
            const double force = std::min(penetrationPressure(soil) * w * b, upperPenetration);
            result.penetration = cut * -force;
        }
    }

    if (touching && soil.kc + soil.kphi > 0.0)
    {
        // The first contact point alone sets the sinkage for the whole floor.
        const double z = input.getContactPoints().getPoints().front().depth;
        const double length = input.getBearingLength();
        const double width = std::min(w, length);
        if (z > 0.0 && width > 0.0)
        {
            const double pressure = (soil.kc / width + soil.kphi) * std::pow(z, soil.sinkageExponent);
            result.support[2] = pressure * w * length;
        }
    }
}

} // namespace dt
} // namespace quorvis
