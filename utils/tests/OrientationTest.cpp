// DIS Euler angles against local heading, pitch and roll.
#include "utils/CoordConverter.h"

#include <gtest/gtest.h>

#include <cmath>

using quorvis::utility::CoordConverter;

namespace
{

constexpr double degree = M_PI / 180.0;
constexpr double angleTolerance = 1e-3; // radians; the matrices and the arcsines are single precision

struct Euler
{
    float psi, theta, phi;
};

Euler toEuler(double lat, double lon, double heading, double pitch, double roll)
{
    Euler e;
    CoordConverter::hprToEuler(lat, lon, heading, pitch, roll, e.psi, e.theta, e.phi);
    return e;
}

// The body's forward and down axes in the earth-centred frame: equal for equal orientations.
void bodyAxes(const Euler& e, double forward[3], double down[3])
{
    const double cpsi = std::cos(e.psi), spsi = std::sin(e.psi);
    const double cth = std::cos(e.theta), sth = std::sin(e.theta);
    const double cphi = std::cos(e.phi), sphi = std::sin(e.phi);
    forward[0] = cth * cpsi;
    forward[1] = cth * spsi;
    forward[2] = -sth;
    down[0] = cphi * sth * cpsi + sphi * spsi;
    down[1] = cphi * sth * spsi - sphi * cpsi;
    down[2] = cphi * cth;
}

void expectSameOrientation(const Euler& a, const Euler& b, const std::string& where)
{
    double fa[3], da[3], fb[3], db[3];
    bodyAxes(a, fa, da);
    bodyAxes(b, fb, db);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(fa[i], fb[i], 1e-3) << where;
        EXPECT_NEAR(da[i], db[i], 1e-3) << where;
    }
}

} // namespace

TEST(Orientation, HeadingEastAtTheOriginIsTheDisConvention)
{
    // At 0° N 0° E, east is the earth's y axis and up its x axis.
    const Euler e = toEuler(0, 0, M_PI / 2, 0, 0);
    EXPECT_NEAR(e.psi, 90 * degree, angleTolerance);
    EXPECT_NEAR(e.theta, 0, angleTolerance);
    EXPECT_NEAR(e.phi, -90 * degree, angleTolerance);
}

TEST(Orientation, RoundTripsAwayFromStraightUp)
{
    for (double lat : {-60.0, 0.0, 45.5, 89.0})
        for (double lon : {-170.0, 0.0, 12.5})
            for (double heading : {1.0, 45.0, 179.0, 270.0, 359.0})
                for (double pitch : {-60.0, 0.0, 30.0})
                    for (double roll : {-120.0, 0.0, 10.0})
                    {
                        const Euler e = toEuler(lat, lon, heading * degree, pitch * degree, roll * degree);
                        double h, p, r;
                        CoordConverter::eulerToHpr(lat, lon, e.psi, e.theta, e.phi, h, p, r);
                        const std::string where = std::to_string(lat) + ' ' + std::to_string(lon) + ' ' +
                                                  std::to_string(heading) + ' ' + std::to_string(pitch) +
                                                  ' ' + std::to_string(roll);
                        expectSameOrientation(toEuler(lat, lon, h, p, r), e, where);
                        // Where the body points along the earth's axis, the DIS angles themselves lose
                        // the split between psi and phi in single precision; the orientation still holds.
                        if (std::fabs(std::cos(e.theta)) < 0.1)
                            continue;
                        EXPECT_NEAR(h, heading * degree, angleTolerance) << where;
                        EXPECT_NEAR(p, pitch * degree, angleTolerance) << where;
                        EXPECT_NEAR(r, roll * degree, angleTolerance) << where;
                    }
}

TEST(Orientation, NorthIsTwoPi)
{
    const Euler e = toEuler(30, 40, 0, 0, 0);
    double h, p, r;
    CoordConverter::eulerToHpr(30, 40, e.psi, e.theta, e.phi, h, p, r);
    EXPECT_NEAR(h, 2 * M_PI, angleTolerance);
    EXPECT_NEAR(p, 0, angleTolerance);
    EXPECT_NEAR(r, 0, angleTolerance);
}

TEST(Orientation, StraightUpOrDownPutsTheTurnInTheRoll)
{
    for (double pitch : {90.0, -90.0})
        for (double heading : {0.0, 30.0, 200.0})
            for (double roll : {0.0, 25.0})
            {
                const Euler e = toEuler(20, -30, heading * degree, pitch * degree, roll * degree);
                double h, p, r;
                CoordConverter::eulerToHpr(20, -30, e.psi, e.theta, e.phi, h, p, r);
                const std::string where =
                    std::to_string(pitch) + ' ' + std::to_string(heading) + ' ' + std::to_string(roll);
                EXPECT_NEAR(std::fabs(p), 90 * degree, 2e-2) << where;
                // Heading 0 before the turn to clockwise, so 2π; the counter-clockwise turn about the
                // vertical is added to the roll looking up and taken from it looking down.
                EXPECT_NEAR(h, 2 * M_PI, angleTolerance) << where;
                const double counterClockwise = (360.0 - heading) * degree;
                const double turn =
                    pitch > 0 ? roll * degree + counterClockwise : roll * degree - counterClockwise;
                EXPECT_NEAR(std::remainder(r - turn, 2 * M_PI), 0.0, angleTolerance) << where;
                expectSameOrientation(toEuler(20, -30, h, p, r), e, where);
            }
}

TEST(Orientation, LocalMatrixGivesTheSameAnglesAsHeadingPitchRoll)
{
    // Heading 90° clockwise (east) is 270° counter-clockwise: forward = east, right = south, up = up.
    const float local[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    Euler fromMatrix;
    CoordConverter::localRotationMatrixToEuler(10, 20, local, fromMatrix.psi, fromMatrix.theta,
                                               fromMatrix.phi);
    const Euler fromAngles = toEuler(10, 20, 90 * degree, 0, 0);
    EXPECT_NEAR(fromMatrix.psi, fromAngles.psi, 1e-5);
    EXPECT_NEAR(fromMatrix.theta, fromAngles.theta, 1e-5);
    EXPECT_NEAR(fromMatrix.phi, fromAngles.phi, 1e-5);

    // A singular matrix gives no NaN.
    const float zero[9] = {};
    Euler e;
    CoordConverter::localRotationMatrixToEuler(10, 20, zero, e.psi, e.theta, e.phi);
    EXPECT_TRUE(std::isfinite(e.psi) && std::isfinite(e.theta) && std::isfinite(e.phi));
}
