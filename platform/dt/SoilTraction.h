// Grip and sinkage of a track or wheel on soil: the published models the traction queries use.
//
// Grip (Mohr-Coulomb over the contact): H_max = A c + W tan(phi), A the contact area, W the normal load.
// Sliding grip (Janosi-Hanamoto): the shear stress along the contact grows with the shear displacement j
// as 1 - e^(-j/K); averaged over a contact whose rear has slipped by j it is
// H_max [1 - (K/j)(1 - e^(-j/K))].
// Sinkage (Bekker): p = (k_c / b + k_phi) z^n, with b the smaller side of the loaded area, taken here as
// the side of a square of that area.
// Sources: M. G. Bekker, Theory of Land Locomotion (1956); Z. Janosi and B. Hanamoto, The analytical
// determination of drawbar pull as a function of slip for tracked vehicles in deformable soils (1961);
// J. Y. Wong, Theory of Ground Vehicles, 4th edition (2008), chapter 2. The soil values (n, k_c, k_phi,
// c, phi, K) come from the soil profile file, nothing is tabled here.
#pragma once

namespace quorvis
{
namespace dt
{

class SoilAttributePost;

/// Standard gravity used to turn masses into loads (m/s^2).
constexpr double TRACTION_GRAVITY = 9.81;

/// Mohr-Coulomb grip as a coefficient of the normal load: (A c + W tan phi) / W. Cohesion c in Pa, area A
/// in m^2, load W in N (> 0), friction angle in radians. 0 for a load of 0 or less.
double staticTractionCoefficient(double cohesion, double frictionAngle, double area, double load);

/// Janosi-Hanamoto mean shear factor over a contact slipped by j metres at the rear: 1 - (K/j)(1 -
/// e^(-j/K)). 1 for a K of 0 or less (rigid soil), 0 for a slip of 0 or less.
double slipShearFactor(double slip, double shearModulus);

/// Bekker sinkage (m, positive down) under a pressure (Pa) on an area (m^2) for the soil values n, k_c
/// (N/m^(n+1)) and k_phi (N/m^(n+2)). 0 when the pressure, area or soil values give nothing to sink.
double bekkerSinkage(double pressure, double area, double n, double kc, double kphi);

/// Height change (m) of a post under a normal force (N; negative pushes down) spread over an area (m^2):
/// -z of Bekker's sinkage with the soil values of the post's top layer (its profile by texture), 0 for a
/// force of 0 or upwards, a post without layers or with water on top. Never deeper than the column can
/// give: its loose length plus what its first layer below that would shorten pressed to full compaction
/// (nothing where the top is already pressed to 1).
double calculateHeightChange(double force, double area, const SoilAttributePost& post);

} // namespace dt
} // namespace quorvis
