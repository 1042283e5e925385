/*
 * Computes grip and sinkage from plain numbers and applies the sinkage model to a soil column.
 * calculateHeightChange takes the soil values from the top layer's texture, gets a depth from
 * bekkerSinkage and limits it by what the column can give. The functions share no state, and their
 * negated comparisons also send NaN to the early returns.
 */
#include "platform/dt/SoilTraction.h"

#include "platform/dt/SoilAttributePost.h"
#include "platform/dt/SoilProfile.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{
namespace
{

constexpr double kilo = 1000.0;

// How much shorter a layer gets pressed from where it is to compaction 1, keeping its solids.
double pressableLength(const SoilAttributeSegment& layer)
{
    // Solids times length stays constant under pressing. A 1 m layer with porosity 0.5 and dense
    // porosity 0.375 shrinks to 0.5 / 0.625 = 0.8 m, so 0.2 m is returned.
    const double solids = 1.0 - layer.getPorosity();
    const double dense = 1.0 - layer.getDensePorosity();
    if (dense <= 0.0 || solids >= dense)
        return 0.0;
    return layer.getLength() * (1.0 - solids / dense);
}

// Loose layers on top, then the first layer below them as far as it can be pressed.
double sinkableDepth(const SoilAttributePost& post)
{
    double depth = post.getLooseSoilLength();
    for (const SoilAttributeSegment& layer : post.getSegments())
    {
        if (layer.isWater() || layer.isLoose())
            continue;
        depth += pressableLength(layer);
        // Firm layers further down add nothing.
        break;
    }
    return depth;
}

} // namespace

double staticTractionCoefficient(double cohesion, double frictionAngle, double area, double load)
{
    if (!(load > 0.0))
        return 0.0;
    return (area * cohesion + load * std::tan(frictionAngle)) / load;
}

double slipShearFactor(double slip, double shearModulus)
{
    if (!(slip > 0.0))
        return 0.0;
    if (!(shearModulus > 0.0))
        return 1.0;
    // With K = 0.025 and a slip of 0.25 the factor is about 1 - 0.1 = 0.9.
    return 1.0 - shearModulus / slip * (1.0 - std::exp(-slip / shearModulus));
}

double bekkerSinkage(double pressure, double area, double n, double kc, double kphi)
{
    if (!(pressure > 0.0) || !(area > 0.0) || !(n > 0.0))
        return 0.0;
    const double modulus = kc / std::sqrt(area) + kphi;
    if (!(modulus > 0.0))
        return 0.0;
    return std::pow(pressure / modulus, 1.0 / n);
}

double calculateHeightChange(double force, double area, const SoilAttributePost& post)
{
    if (!(force < 0.0) || !(area > 0.0) || !post.hasSegments())
        return 0.0;
    const SoilAttributeSegment& top = post.getTopSegment();
    if (top.isWater())
        return 0.0;
    const SoilParameters& soil =
        SoilProfile::forTexture(top.getClayPercentage(), top.getSiltPercentage(), top.getSandPercentage())
            .getParameters();
    // Force is negated because sinkage takes a positive pressure, and kc and kphi are scaled to
    // the newton-based units it expects.
    const double z =
        bekkerSinkage(-force / area, area, soil.sinkageExponent, soil.kc * kilo, soil.kphi * kilo);
    return -std::min(z, sinkableDepth(post));
}

} // namespace dt
} // namespace quorvis
