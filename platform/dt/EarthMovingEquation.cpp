/*
 * Computes the force a tool needs to break a wedge of soil loose. separationForce gets the wedge
 * angle of least resistance from criticalFailureAngle, which tries many angles through force and
 * factors, and then evaluates the force at the angle found. The functions share no state, so calls
 * are independent.
 */
#include "platform/dt/EarthMovingEquation.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace dt
{
namespace
{

constexpr double pi = 3.14159265358979323846;
// Keeps beta off the ends of its range, where cot and the denominator blow up.
constexpr double margin = 1e-4;

double cot(double x)
{
    return std::cos(x) / std::sin(x);
}

// The denominator in factors equals sin(alpha + delta + beta + phi) / sin(beta + phi), so it
// reaches zero when the four angles add up to pi. With 45, 20 and 30 degrees, beta must stay below
// 85.
double upperFailureAngle(const WedgeCut& cut)
{
    return pi - cut.rakeAngle - cut.toolFrictionAngle - cut.frictionAngle;
}

} // namespace

WedgeFactors EarthMovingEquation::factors(double alpha, double delta, double phi, double beta)
{
    const double denominator = std::cos(alpha + delta) + std::sin(alpha + delta) * cot(beta + phi);
    WedgeFactors n;
    n.gamma = (cot(alpha) + cot(beta)) / (2.0 * denominator);
    n.cohesion = (1.0 + cot(beta) * cot(beta + phi)) / denominator;
    n.adhesion = (1.0 - cot(alpha) * cot(beta + phi)) / denominator;
    n.surcharge = 2.0 * n.gamma;
    return n;
}

double EarthMovingEquation::force(const WedgeCut& cut, double beta)
{
    const WedgeFactors n = factors(cut.rakeAngle, cut.toolFrictionAngle, cut.frictionAngle, beta);
    const double d = cut.depth;
    return cut.width * (cut.unitWeight * d * d * n.gamma + cut.cohesion * d * n.cohesion +
                        cut.adhesion * d * n.adhesion + cut.surcharge * d * n.surcharge);
}

double EarthMovingEquation::criticalFailureAngle(const WedgeCut& cut)
{
    const double upper = upperFailureAngle(cut);
    // The first test also rejects a range that the two margins would use up. Zero can signal
    // failure because a real result is at least margin.
    if (upper <= 2.0 * margin || cut.depth <= 0.0 || cut.width <= 0.0 || cut.rakeAngle <= 0.0)
        return 0.0;
    // A coarse scan brackets the minimum, golden sections narrow it down.
    constexpr int steps = 60;
    const double lowest = margin, highest = upper - margin;
    const double step = (highest - lowest) / steps;
    int best = 0;
    double bestForce = force(cut, lowest);
    for (int i = 1; i <= steps; ++i)
    {
        const double f = force(cut, lowest + i * step);
        if (f < bestForce)
        {
            bestForce = f;
            best = i;
        }
    }
    // The neighbours of the best sample bracket the minimum; at either end of the scan the bracket
    // is one step wide instead of two.
    double a = lowest + std::max(best - 1, 0) * step;
    double b = lowest + std::min(best + 1, steps) * step;
    // Ratio squared equals 1 - ratio, so one old probe lands on a probe position of the narrowed
    // bracket and each round costs one new force value.
    const double ratio = (std::sqrt(5.0) - 1.0) / 2.0;
    double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
    double f1 = force(cut, x1), f2 = force(cut, x2);
    while (b - a > 1e-6)
    {
        if (f1 < f2)
        {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - ratio * (b - a);
            f1 = force(cut, x1);
        }
        else
        {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + ratio * (b - a);
            f2 = force(cut, x2);
        }
    }
    return 0.5 * (a + b);
}

double EarthMovingEquation::separationForce(const WedgeCut& cut)
{
    const double beta = criticalFailureAngle(cut);
    if (beta <= 0.0)
        return 0.0;
    // Adhesion can pull the force below zero: with alpha at 30 and beta + phi at 45 degrees, the
    // numerator of its factor is 1 - 1.73 = -0.73.
    return std::max(force(cut, beta), 0.0);
}

} // namespace dt
} // namespace quorvis
