// Orientation conversions of CoordConverter: DIS Euler angles against local heading, pitch and roll.
#include "utils/CoordConverter.h"
#include "utils/Wgs84.h"

#include <algorithm>
#include <cmath>

namespace quorvis
{
namespace utility
{

using namespace wgs84;

namespace
{

// A 3×3 single-precision matrix, row by row.
struct Matrix3
{
    float m[9];

    Matrix3 operator*(const Matrix3& o) const
    {
        Matrix3 r{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                r.m[row * 3 + col] =
                    m[row * 3] * o.m[col] + m[row * 3 + 1] * o.m[3 + col] + m[row * 3 + 2] * o.m[6 + col];
        return r;
    }

    // By cofactors, so a matrix that has drifted from a rotation is still inverted faithfully.
    Matrix3 inverse() const
    {
        const float c0 = m[4] * m[8] - m[5] * m[7];
        const float c1 = m[5] * m[6] - m[3] * m[8];
        const float c2 = m[3] * m[7] - m[4] * m[6];
        const float det = m[0] * c0 + m[1] * c1 + m[2] * c2;
        const float s = 1.0f / det;
        return {{c0 * s, (m[2] * m[7] - m[1] * m[8]) * s, (m[1] * m[5] - m[2] * m[4]) * s, c1 * s,
                 (m[0] * m[8] - m[2] * m[6]) * s, (m[2] * m[3] - m[0] * m[5]) * s, c2 * s,
                 (m[1] * m[6] - m[0] * m[7]) * s, (m[0] * m[4] - m[1] * m[3]) * s}};
    }

    // Between the DIS body columns (forward, right, down) and the local ones (right, forward, up): the
    // first two columns swap and the third changes sign. Its own inverse.
    Matrix3 swapAxes() const { return {{m[1], m[0], -m[2], m[4], m[3], -m[5], m[7], m[6], -m[8]}}; }
};

// DIS rotation from the earth-centred frame to the body.
Matrix3 disRotation(float psi, float theta, float phi)
{
    const float cpsi = std::cos(psi), spsi = std::sin(psi);
    const float cth = std::cos(theta), sth = std::sin(theta);
    const float cphi = std::cos(phi), sphi = std::sin(phi);
    return {{cth * cpsi, cth * spsi, -sth, sphi * sth * cpsi - cphi * spsi, sphi * sth * spsi + cphi * cpsi,
             sphi * cth, cphi * sth * cpsi + sphi * spsi, cphi * sth * spsi - sphi * cpsi, cphi * cth}};
}

// Rows: the local east, north and up axes in the earth-centred frame.
Matrix3 localAxes(double latitude, double longitude)
{
    const double phi = latitude * degreesToRadians;
    const double lambda = longitude * degreesToRadians;
    const double sphi = std::sin(phi), cphi = std::cos(phi);
    const double slam = std::sin(lambda), clam = std::cos(lambda);
    return {{float(-slam), float(clam), 0.0f, float(-sphi * clam), float(-sphi * slam), float(cphi),
             float(cphi * clam), float(cphi * slam), float(sphi)}};
}

// Angles within 1e-5 degrees of 0 are exactly 0, so that level attitudes stay exactly level.
void sineCosine(double degrees, float& s, float& c)
{
    if (std::fabs(degrees) < 1e-5)
    {
        s = 0.0f;
        c = 1.0f;
        return;
    }
    const float radians = float(degrees * degreesToRadians);
    s = std::sin(radians);
    c = std::cos(radians);
}

// Local rotation from heading (counter-clockwise from above), pitch and roll in degrees; its columns are
// the body's right, forward and up axes.
Matrix3 headingPitchRoll(double h, double p, double r)
{
    float sh, ch, sp, cp, sr, cr;
    sineCosine(h, sh, ch);
    sineCosine(p, sp, cp);
    sineCosine(r, sr, cr);
    return {{cr * ch - sr * sp * sh, -cp * sh, cr * sp * sh + sr * ch, cr * sh + sr * sp * ch, cp * ch,
             sr * sh - cr * sp * ch, -sr * cp, sp, cr * cp}};
}

double clampUnit(double v)
{
    return std::clamp(v, -1.0, 1.0);
}

float finiteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

void localToEuler(double latitude, double longitude, const Matrix3& local, float& psi, float& theta,
                  float& phi)
{
    const Matrix3 B = (localAxes(latitude, longitude).inverse() * local.swapAxes()).inverse();
    // B's first row is cos(theta)·(cos psi, sin psi) and -sin theta; its last column holds
    // cos(theta)·(sin phi, cos phi). Arctangents of these pairs stay exact where the body points nearly
    // along the earth's axis, where arcsines of ratios over cos(theta) lose degrees in single precision.
    const float horizontal = B.m[0] * B.m[0] + B.m[1] * B.m[1];
    float yaw, bank;
    if (horizontal > 1e-12f)
    {
        yaw = std::atan2(B.m[1], B.m[0]);
        bank = std::atan2(B.m[5], B.m[8]);
    }
    else
    {
        // Straight along the axis only psi - phi (or psi + phi) is defined: all of it goes to phi.
        yaw = 0.0f;
        bank = std::atan2(-B.m[2] * B.m[3], B.m[4]);
    }
    psi = finiteOrZero(yaw);
    theta = finiteOrZero(-std::asin(std::clamp(B.m[2], -1.0f, 1.0f)));
    phi = finiteOrZero(bank);
}

} // namespace

void CoordConverter::eulerToHpr(double latitude, double longitude, float psi, float theta, float phi,
                                double& heading, double& pitch, double& roll)
{
    const Matrix3 N = (localAxes(latitude, longitude) * disRotation(psi, theta, phi).inverse()).swapAxes();
    const double s = std::sqrt(double(N.m[0]) * N.m[0] + double(N.m[1]) * N.m[1] + double(N.m[2]) * N.m[2]);
    double h = 0.0, p = 0.0, r = 0.0;
    if (s > 1e-5)
    {
        const auto n = [&](int i) { return clampUnit(N.m[i] / s); };
        p = std::asin(n(7));
        const double cp = std::cos(p);
        // Single-precision input puts cos(pitch) anywhere up to about 3e-4 for a body pointing straight up or
        // down, where heading and roll alone are noise; below 1e-3 their sum, carried in the roll, is exact
        // to the square of cos(pitch).
        bool vertical = std::fabs(cp) < 1e-3;
        if (!vertical)
        {
            const double y = clampUnit(-n(1) / cp);
            const double u = clampUnit(n(4) / cp);
            const double t = clampUnit(-n(6) / cp);
            const double v = clampUnit(n(8) / cp);
            vertical =
                (std::fabs(y) < 1e-5 && std::fabs(u) < 1e-5) || (std::fabs(t) < 1e-5 && std::fabs(v) < 1e-5);
            h = std::atan2(y, u);
            r = std::atan2(t, v);
        }
        if (vertical)
        {
            // Heading and roll turn about the same axis; all of it goes to the roll.
            h = 0.0;
            r = std::atan2(n(2), n(0));
        }
        h *= radiansToDegrees;
        p *= radiansToDegrees;
        r *= radiansToDegrees;
    }
    h = 360.0 - h;
    if (h > 360.0)
        h -= 360.0;
    heading = h * degreesToRadians;
    pitch = p * degreesToRadians;
    roll = r * degreesToRadians;
}

void CoordConverter::hprToEuler(double latitude, double longitude, double heading, double pitch, double roll,
                                float& psi, float& theta, float& phi)
{
    const Matrix3 local = headingPitchRoll(360.0 - heading * radiansToDegrees, pitch * radiansToDegrees,
                                           roll * radiansToDegrees);
    localToEuler(latitude, longitude, local, psi, theta, phi);
}

void CoordConverter::localRotationMatrixToEuler(double latitude, double longitude, const float* matrix,
                                                float& psi, float& theta, float& phi)
{
    Matrix3 local;
    std::copy(matrix, matrix + 9, local.m);
    localToEuler(latitude, longitude, local, psi, theta, phi);
}

} // namespace utility
} // namespace quorvis
