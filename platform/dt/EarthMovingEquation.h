// The fundamental earth-moving equation in its two-dimensional wedge form.
#pragma once

namespace quorvis
{
namespace dt
{

/// Soil and tool for one cut; SI units, angles in radians.
struct WedgeCut
{
    double unitWeight = 0.0;        ///< gamma, N/m^3
    double cohesion = 0.0;          ///< c, Pa
    double adhesion = 0.0;          ///< soil-tool adhesion c_a, Pa
    double surcharge = 0.0;         ///< q, Pa on the soil surface ahead of the tool
    double frictionAngle = 0.0;     ///< phi
    double toolFrictionAngle = 0.0; ///< delta
    double rakeAngle = 0.0;         ///< alpha, of the tool face to the horizontal (pi / 2 vertical)
    double depth = 0.0;             ///< d, m
    double width = 0.0;             ///< w, m
};

/// The factors of the equation at one failure angle beta.
struct WedgeFactors
{
    double gamma = 0.0;
    double cohesion = 0.0;
    double adhesion = 0.0;
    double surcharge = 0.0;
};

/// F = w (gamma d^2 N_gamma + c d N_c + c_a d N_a + q d N_q), minimised over the failure angle beta of the
/// wedge ahead of the tool (Reece 1964; McKyes, Soil Cutting and Tillage, 1985, chapter 4). beta lies
/// within (0, pi - alpha - delta - phi): beyond it the wedge cannot fail and F turns negative.
class EarthMovingEquation
{
public:
    static WedgeFactors factors(double alpha, double delta, double phi, double beta);
    /// F at one failure angle (N).
    static double force(const WedgeCut& cut, double beta);
    /// The failure angle that minimises F; 0 when the cut has no admissible angle (alpha + delta + phi
    /// >= pi) or no depth or width.
    static double criticalFailureAngle(const WedgeCut& cut);
    /// F at the critical failure angle (N, >= 0); 0 without an admissible angle, depth or width.
    static double separationForce(const WedgeCut& cut);
};

} // namespace dt
} // namespace quorvis
