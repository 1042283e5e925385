/*
 * Converts positions between x, y, z from the earth's centre and latitude, longitude and height on
 * the WGS 84 ellipsoid, and between the latter and flat offsets from an origin. The way from x, y,
 * z picks a height band, evaluates a formula fitted for it and, for the higher bands, refines the
 * result once; points outside the bands use a closed-form solution. The coefficients are computed
 * once and only read afterwards. Angles are degrees at the interface and radians inside.
 */
#include "utils/CoordConverter.h"
#include "utils/Wgs84.h"

#include <cmath>
#include <cstdio>

namespace quorvis
{
namespace utility
{

using namespace wgs84;

namespace
{

constexpr int bandCount = 5;
// The bands join without gaps, each upper limit being the next lower one, so a height of 10000
// belongs to band 1. The last band has coefficients, but its points are solved in closed form.
constexpr double bandLower[bandCount] = {-30000.0, 0.0, 50000.0, 22000000.0, 450000000.0};
constexpr double bandUpper[bandCount] = {0.0, 50000.0, 22000000.0, 450000000.0, 10450000000.0};

// Per height band: k ≈ T0 + (T2·p² + T1)/(T4·p² + T3 + z²) with k = tan(latitude)·p/z, fitted exactly
// at the pole and the equator at both band heights and at 45° at half the band's thickness; T5 and T6
// bound the band's region in (p², z²).
struct BandTable
{
    // The first index is the coefficient, T0 to T6, and the second is the band.
    double T[7][bandCount];

    BandTable()
    {
        const double N0 = a;
        const double N90 = a / std::sqrt(1.0 - e2);
        const double N45 = a / std::sqrt(1.0 - e2 * std::sin(pi / 4) * std::sin(pi / 4));
        const double N45p = a / std::sqrt(1.0 - 0.5000000000000001 * e2);
        // On the ellipsoid p = (N + h)·cos(latitude) and z = ((1 − e²)·N + h)·sin(latitude), so
        // tan(latitude)·p/z reduces to this ratio, which needs no angle.
        const auto k = [](double N, double h) { return (N + h) / ((1.0 - e2) * N + h); };
        for (int i = 0; i < bandCount; ++i)
        {
            const double m = bandLower[i];
            const double o = bandUpper[i];
            const double D = (o - m) * 0.5;
            const double kEm = k(N0, m);
            const double kEo = k(N0, o);
            const double kPm = k(N90, m);
            const double kPo = k(N90, o);
            const double k45 = k(N45, D);
            // These are p² and z² of the fitting point at 45°; the constant is the sine and cosine
            // of that angle.
            const double Dp = std::pow((N45p + D) * 0.7071067811865476, 2);
            const double Ez = std::pow(((1.0 - e2) * N45p + D) * 0.7071067811865476, 2);

            // At the pole p is 0 and z² is the square of b plus the height. The equator terms
            // further down are the mirror case, with z at 0 and p² built from a.
            const double Zo = (b + o) * (b + o);
            const double Zm = (b + m) * (b + m);
            const double C = (Zo * kPo - Zm * kPm) / (Zo - Zm);
            const double Bc = (kPo - kPm) / (Zo - Zm);
            const double G = (kPo - C) * Zo;
            const double w = Zo * Bc - kPo;

            const double H = (a + o) * (a + o);
            const double I = (a + m) * (a + m);
            const double K = (1.0 / H - 1.0 / I) * G / (kEo - kEm);
            const double L = K * kEo - G / H;
            const double Hp = (w + kEo) / H;
            const double r = ((w + kEm) / I - Hp) / (kEo - kEm);

            // The pole and equator conditions leave one unknown, which the 45° point settles. The
            // other coefficients are expressed through it, and T0 and T4 must be stored before T2
            // and T1 use them.
            const double E = ((Ez * k45 - G - Ez * C + Dp * k45 * K) / Dp - L) /
                             ((Ez * Bc - w - k45 - Dp * k45 * r) / Dp + (r * kEo + Hp));

            T[0][i] = E * Bc + C;
            T[4][i] = E * r + K;
            T[2][i] = E * (r * kEo + Hp) + L - T[0][i] * T[4][i];
            T[1][i] = G - E * w - T[0][i] * E;
            T[3][i] = E;
            // T5·z² + p² ≥ T6 describes the outside of an ellipse with half-axes a + m and b + m.
            // Taking off 1e-8 lets a point exactly on the band's edge count as inside despite
            // rounding.
            const double lowerA = a + m - 1e-8;
            const double lowerB = b + m - 1e-8;
            T[6][i] = lowerA * lowerA;
            T[5][i] = lowerA * lowerA / (lowerB * lowerB);
        }
    }
};

const BandTable& bandTable()
{
    // A function-local static is built on first use and by one thread only, so it also works when
    // another file's start-up code converts a coordinate early.
    static const BandTable table;
    return table;
}

// Filled while the library loads, before any caller's thread can race on it.
const bool tablesReady = (CoordConverter::initialize(), true);

// a/√(1 − e²·s²) from a tuned start value and one Newton step; s2 = sin²(latitude).
double approximateN(double s2)
{
    // At s2 = 0 the start value is 1 and the step leaves it there, so the result is exactly a.
    const double u = 1.0 + 1.004244 * 0.5 * e2 * s2;
    return a * u * (1.5 - 0.5 * (1.0 - e2 * s2) * u * u);
}

// The limits are inclusive on both sides, so a point on a shared edge goes to whichever band is
// tested first, which is why the order of the tests matters. The answer 4 means that no fitted
// band applies, whether the point lies too deep or too far out.
int regionOf(const BandTable& table, double p2, double z2)
{
    const auto& T5 = table.T[5];
    const auto& T6 = table.T[6];
    const auto q = [&](int i) { return T5[i] * z2 + p2; };
    if (q(1) >= T6[1] && q(2) <= T6[2])
        return 1;
    if (q(2) >= T6[2] && q(3) <= T6[3])
        return 2;
    if (q(0) >= T6[0] && q(1) <= T6[1])
        return 0;
    if (q(1) >= T6[3] && q(4) <= T6[4])
        return 3;
    return 4;
}

// Exact closed-form solution for any point off the axis.
void closedForm(double p, double p2, double z, double& latitude, double& height)
{
    const double z2 = z * z;
    const double F = 54.0 * b2 * z2;
    const double G = p2 + (1.0 - e2) * z2 - (a2 - b2) * e2;
    const double c = e4 * F * p2 / (G * G * G);
    const double s = std::pow(1.0 + c + std::sqrt(c * c + 2.0 * c), 0.3333333333333333);
    const double t = s / (s * s + s + 1.0);
    const double P = t * t * F / (3.0 * G * G);
    const double Q = std::sqrt(1.0 + 2.0 * e4 * P);
    const double R = 0.5 * (1.0 + 1.0 / Q - P * (2.0 * (1.0 - e2) * z2 / (Q * (1.0 + Q)) + p2) / a2);
    // Rounding can push R slightly below zero, where a square root would give no number, so it
    // counts as 0.
    const double r0 = (R > 0.0 ? a * std::sqrt(R) : 0.0) - P * e2 * p / (1.0 + Q);
    const double d = p - e2 * r0;
    const double U = std::sqrt(d * d + z2);
    const double V = std::sqrt(d * d + (1.0 - e2) * z2);
    const double z0 = b2 * z / (a * V);
    height = U * (1.0 - b2 / (a * V));
    // Divides by p, so points on the axis must be handled before this function is called.
    latitude = std::atan((z + ep2 * z0) / p);
}

} // namespace

void CoordConverter::initialize()
{
    bandTable();
}

void CoordConverter::convertGccToGdc(double x, double y, double z, double& latitude, double& longitude,
                                     double& height)
{
    const BandTable& table = bandTable();

    // Near the centre the bands do not reach: work on a point far out in the same direction.
    double centreCorrection = 0.0;
    // True when each coordinate is within 30000 of the centre. A point at distance 5 is moved to
    // 500000, and taking 499995 off the height at the end brings it back. The correction needs the
    // original coordinates, so it comes before the scaling.
    if (x * x < 9e8 && y * y < 9e8 && z * z < 9e8)
    {
        centreCorrection = 99999.0 * std::sqrt(x * x + y * y + z * z);
        x *= 100000.0;
        y *= 100000.0;
        z *= 100000.0;
    }

    const double p2 = x * x + y * y;
    const double p = std::sqrt(p2);

    // On the axis every longitude fits, so 0 is reported. The exact centre also ends here, as
    // latitude 90 with height −b.
    if (std::fabs(x) <= 1e-12 && y == 0.0)
    {
        if (z >= 0.0)
        {
            latitude = 90.0;
            longitude = 0.0;
            height = z - b - centreCorrection;
            return;
        }
        if (z <= 0.0)
        {
            latitude = -90.0;
            longitude = 0.0;
            height = -(b + z) - centreCorrection;
            return;
        }
        // Reached only when z is not a number, since any other value meets one of the two
        // conditions above. The code then carries on, and latitude and height are not numbers
        // either.
        std::fputs("Could not convert GCC to GDC.\n", stderr);
    }

    const double z2 = z * z;
    const int region = regionOf(table, p2, z2);
    double phi = 0.0;
    double h = 0.0;
    if (region <= 3)
    {
        const auto& T = table.T;
        const double k =
            T[0][region] + (T[2][region] * p2 + T[1][region]) / (T[4][region] * p2 + T[3][region] + z2);
        if (region <= 1)
        {
            const double kz = k * z;
            phi = std::atan2(kz, p);
            const double R2 = kz * kz + p2;
            const double s2 = kz * kz / R2;
            const double N = approximateN(s2);
            // Both forms give the height: p/cos(latitude) − N up to 45°, and z/sin(latitude) − (1
            // − e²)·N above it. Here √R2 is p/cos(latitude), and dividing it by k turns it into
            // z/sin(latitude).
            h = s2 <= 0.5 ? std::sqrt(R2) - N : N * (e2 - 1.0) + std::sqrt(R2) / k;
        }
        else
        {
            // One Bowring step from the approximation.
            const double zp = k * z * (b / a);
            // c·p and c·zp are the cosine and sine of the reduced latitude, whose cubes the
            // Bowring formula needs.
            const double c = 1.0 / std::sqrt(zp * zp + p2);
            const double P = p - std::pow(c * p, 3) * e2 * a;
            const double Z = std::pow(c * zp, 3) * e2 * b / (1.0 - e2) + z;
            phi = std::atan2(Z, P);
            const double Q = P * P + Z * Z;
            const double s2 = Z * Z / Q;
            const double N = approximateN(s2);
            // The choice at 45° also keeps the divisor away from zero: P vanishes towards the pole
            // and Z at the equator.
            h = s2 <= 0.5 ? std::sqrt(Q) * p / P - N : N * (e2 - 1.0) + std::sqrt(Q) * z / Z;
        }
    }
    else
    {
        closedForm(p, p2, z, phi, h);
    }

    latitude = phi * radiansToDegrees;
    longitude = std::atan2(y, x) * radiansToDegrees;
    height = h - centreCorrection;
}

void CoordConverter::convertGdcToGcc(double latitude, double longitude, double height, double& x, double& y,
                                     double& z)
{
    const double phi = latitude * pi / 180.0;
    const double lambda = longitude * pi / 180.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);
    // One Heron step towards √(1 − e²·sin²φ) from 1 − e²·sin²φ/2.
    const double t = 0.5 - sinPhi * sinPhi * e2 / 4.0;
    // With t at half the start value, the Heron average becomes (t − 0.25)/t + t. At the equator t
    // is 0.5, the sum is 1 and N equals a.
    const double N = a / ((t - 0.25) / t + t);
    x = cosPhi * (N + height) * std::cos(lambda);
    y = std::sin(lambda) * cosPhi * (N + height);
    z = (b2 * N / a2 + height) * sinPhi;
}

namespace
{
constexpr double metresPerDegree = 111120.0;
}

// Treats the surroundings of the origin as a plane: a degree north has a fixed length, and a
// degree east is shortened by the cosine of the origin's latitude. With the origin at 60°, one
// degree east gives x = 55560 and one degree north gives y = 111120. Height passes through
// unchanged.
void CoordConverter::convertGdcToTerrainLocal(double originLatitude, double originLongitude, double latitude,
                                              double longitude, double height, double& x, double& y,
                                              double& z)
{
    x = std::cos(originLatitude * pi / 180.0) * ((longitude - originLongitude) * metresPerDegree);
    y = (latitude - originLatitude) * metresPerDegree;
    z = height;
}

void CoordConverter::convertLocalToGdc(double originLatitude, double originLongitude, double x, double y,
                                       double z, double& latitude, double& longitude, double& height)
{
    // Uses the cosine at the origin's latitude, not the point's, so that it undoes
    // convertGdcToTerrainLocal for the same origin: x = 55560 at 60° gives one degree again.
    longitude = x / (std::cos(originLatitude * pi / 180.0) * metresPerDegree) + originLongitude;
    latitude = y / metresPerDegree + originLatitude;
    height = z;
}

} // namespace utility
} // namespace quorvis
