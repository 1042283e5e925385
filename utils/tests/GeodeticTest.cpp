// Geodetic <-> geocentric against PROJ's cs2cs and the exact formulas; the terrain-local frame.
#include "utils/CoordConverter.h"
#include "utils/tests/ReferenceTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using quorvis::utility::CoordConverter;
using namespace quorvis::utility::test;

namespace
{

constexpr double millimetre = 1e-3;
// The tests' own copies of the ellipsoid, so that a wrong constant in the converter cannot shift
// the expected values along with it.
constexpr double a = 6378137.0;
constexpr double f = 0.0033528106647474805;
constexpr double e2 = (2.0 - f) * f;
constexpr double degrees = M_PI / 180.0;

// Latitude and longitude in degrees, height in metres above the ellipsoid.
struct Geodetic
{
    double latitude, longitude, height;
};

// The exact forward formula, the ground truth for the inverse.
void exactGdcToGcc(const Geodetic& g, double& x, double& y, double& z)
{
    const double phi = g.latitude * degrees, lambda = g.longitude * degrees;
    // Distance along the surface normal from the ellipsoid to the polar axis: a at the equator, a
    // / sqrt(1 - e2) at the poles.
    const double N = a / std::sqrt(1.0 - e2 * std::sin(phi) * std::sin(phi));
    x = (N + g.height) * std::cos(phi) * std::cos(lambda);
    y = (N + g.height) * std::cos(phi) * std::sin(lambda);
    // The normal does not pass through the centre in general, hence the factor on N. At a pole
    // with height 0 this gives a * sqrt(1 - e2), the semi-minor axis.
    z = ((1.0 - e2) * N + g.height) * std::sin(phi);
}

// Distance in metres between two geodetic positions, good for the small differences compared here.
double separation(const Geodetic& p, const Geodetic& q)
{
    // Below the ellipsoid the radius stays a, so that depth does not shrink the angular
    // differences.
    const double radius = a + std::max(p.height, 0.0);
    const double north = (p.latitude - q.latitude) * degrees * radius;
    // Wraps into ±180, so that both spellings of the date line agree: 179.9999 against -180 gives
    // -0.0001, not 359.9999.
    double dLon = std::remainder(p.longitude - q.longitude, 360.0);
    // The cosine fades out longitude towards the poles, where it is arbitrary.
    const double east = dLon * degrees * radius * std::cos(p.latitude * degrees);
    return std::sqrt(north * north + east * east + (p.height - q.height) * (p.height - q.height));
}

// Combines 15 latitudes, 9 longitudes and 5 heights into 675 points, with both poles and the date
// line from both sides.
std::vector<Geodetic> surfacePoints()
{
    const double latitudes[] = {-90,     -89.9999, -89.99, -80, -45.5, -0.0001, 0, 0.0001,
                                23.4372, 45,       60.25,  84,  89.99, 89.9999, 90};
    const double longitudes[] = {-180, -179.9999, -90, -3.25, 0, 3, 91.5, 179.9999, 180};
    const double heights[] = {-400, 0, 1000.25, 8848, 30000};
    std::vector<Geodetic> points;
    for (double lat : latitudes)
        for (double lon : longitudes)
            for (double h : heights)
                points.push_back({lat, lon, h});
    return points;
}

std::string format(const char* pattern, double u, double v, double w)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, u, v, w);
    return text;
}

} // namespace

TEST(Geodetic, AgreesWithCs2csBothWays)
{
    const std::vector<Geodetic> points = surfacePoints();
    std::vector<std::string> input;
    // Longitude goes first, as longlat expects. Twelve decimals of a degree are about 0.1
    // micrometres on the ground, so rounding the input does not use up the millimetre allowed.
    for (const Geodetic& g : points)
        input.push_back(format("%.12f %.12f %.6f", g.longitude, g.latitude, g.height));
    const std::vector<std::string> output = runReferenceTool(
        "cs2cs -f %.6f +proj=longlat +datum=WGS84 +no_defs +to +proj=geocent +datum=WGS84 +no_defs", input);
    // Line i of the output belongs to point i.
    for (std::size_t i = 0; i < output.size(); ++i)
    {
        const Geodetic& g = points[i];
        const std::vector<std::string> xyz = fields(output[i]);
        ASSERT_GE(xyz.size(), 3u) << output[i];
        const double rx = std::stod(xyz[0]), ry = std::stod(xyz[1]), rz = std::stod(xyz[2]);

        double x, y, z;
        CoordConverter::convertGdcToGcc(g.latitude, g.longitude, g.height, x, y, z);
        EXPECT_LT(std::hypot(x - rx, y - ry, z - rz), millimetre)
            << input[i] << " -> " << x << ' ' << y << ' ' << z << " vs " << output[i];

        Geodetic back;
        // Starts from the tool's coordinates and not from x, y, z, so that an error in the forward
        // conversion cannot cancel one in the inverse.
        CoordConverter::convertGccToGdc(rx, ry, rz, back.latitude, back.longitude, back.height);
        EXPECT_LT(separation(g, back), millimetre)
            << output[i] << " -> " << back.latitude << ' ' << back.longitude << ' ' << back.height;
    }
}

TEST(Geodetic, InverseIsExactInEveryHeightBandAndAtItsEdges)
{
    // Around each band edge of the approximation and well inside each band, out to 10 million km.
    const double heights[] = {-29999,    -15000,    -1,  0,        1,        25000,
                              49999,     50001,     1e6, 21999999, 22000001, 1e8,
                              449999999, 450000001, 1e9, 1e10,     -29999.9, 35786000};
    const double latitudes[] = {-89.999, -75, -45, -30, -1e-7, 0, 1e-7, 12.5, 44.99, 45, 45.01, 67, 89.999};
    for (double h : heights)
        for (double lat : latitudes)
            for (double lon : {-179.5, 0.0, 33.3})
            {
                const Geodetic g{lat, lon, h};
                double x, y, z;
                // Uses the formula above instead of the converter, which keeps this a test of the
                // inverse alone.
                exactGdcToGcc(g, x, y, z);
                Geodetic back;
                CoordConverter::convertGccToGdc(x, y, z, back.latitude, back.longitude, back.height);
                // Relative to the distance from the centre where that exceeds the double's resolution.
                const double tolerance = std::max(millimetre, 1e-15 * std::hypot(x, y, z));
                EXPECT_LT(std::fabs(back.height - h), tolerance) << lat << ' ' << lon << ' ' << h;
                // Turns the angle into metres of arc at the point's height, so that one tolerance
                // serves both checks.
                EXPECT_LT(std::fabs(back.latitude - lat) * degrees * (a + std::max(h, 0.0)), tolerance)
                    << lat << ' ' << lon << ' ' << h;
                // In degrees; at the surface this is about 0.1 mm.
                EXPECT_NEAR(back.longitude, lon, 1e-9);
            }
}

TEST(Geodetic, AxisAndCentreCases)
{
    const double b = (1.0 - f) * a;
    struct Case
    {
        double x, y, z;
        Geodetic expected;
    };
    // Points on the axes, whose answers need no formula: x = a is the equator and z = b the pole.
    // On the polar axis, and 1e-13 m beside it, longitude 0 is expected; on the negative x axis it
    // is 180 and not -180.
    const Case cases[] = {
        {a, 0, 0, {0, 0, 0}},          {0, 0, b, {90, 0, 0}},   {0, 0, -b - 100, {-90, 0, 100}},
        {1e-13, 0, b + 5, {90, 0, 5}}, {0, -a, 0, {0, -90, 0}}, {-a, 0, 0, {0, 180, 0}},
    };
    for (const Case& c : cases)
    {
        Geodetic g;
        CoordConverter::convertGccToGdc(c.x, c.y, c.z, g.latitude, g.longitude, g.height);
        EXPECT_NEAR(g.latitude, c.expected.latitude, 1e-12) << c.x << ' ' << c.y << ' ' << c.z;
        EXPECT_NEAR(g.longitude, c.expected.longitude, 1e-12) << c.x << ' ' << c.y << ' ' << c.z;
        EXPECT_NEAR(g.height, c.expected.height, millimetre) << c.x << ' ' << c.y << ' ' << c.z;
    }

    // Near the centre: the direction of the point 100000 times farther out, and that point's height less
    // 99999 times the distance from the centre.
    const double x = 1000, y = -2000, z = 3000;
    // The near point lies about 3742 m from the centre, the far one about 374000 km out in the
    // same direction.
    Geodetic near, far;
    CoordConverter::convertGccToGdc(x, y, z, near.latitude, near.longitude, near.height);
    CoordConverter::convertGccToGdc(x * 1e5, y * 1e5, z * 1e5, far.latitude, far.longitude, far.height);
    EXPECT_DOUBLE_EQ(near.latitude, far.latitude);
    EXPECT_DOUBLE_EQ(near.longitude, far.longitude);
    EXPECT_NEAR(near.height, far.height - 99999 * std::sqrt(x * x + y * y + z * z), 1e-6);
}

TEST(Geodetic, NanOnTheAxisIsReportedAndDoesNotCrash)
{
    // Capturing must begin before the call. The contents of g are not checked, only the message
    // and that the call returns.
    testing::internal::CaptureStderr();
    Geodetic g;
    CoordConverter::convertGccToGdc(0, 0, std::nan(""), g.latitude, g.longitude, g.height);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not convert GCC to GDC.\n");
}

TEST(TerrainLocal, FlatEarthOffsetsAndRoundTrip)
{
    double x, y, z;
    // The origin's latitude and longitude come first, then the point's. One degree north gives y
    // alone, and the height passes through as z.
    CoordConverter::convertGdcToTerrainLocal(10, 20, 11, 20, 5, x, y, z);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_DOUBLE_EQ(y, 111120);
    EXPECT_EQ(z, 5);
    CoordConverter::convertGdcToTerrainLocal(60, 20, 60, 21, 0, x, y, z);
    EXPECT_NEAR(x, 111120 * 0.5, 1e-6); // cos 60° = 0.5
    EXPECT_NEAR(y, 0, 1e-9);

    for (const Geodetic& origin :
         {Geodetic{46.5, 7.25, 0}, Geodetic{-33.9, -70.6, 0}, Geodetic{0, 179.99, 0}})
    {
        // The point lies north and west of each origin, so y is positive and x negative on the way
        // back.
        const Geodetic p{origin.latitude + 0.0123, origin.longitude - 0.0456, 432.1};
        CoordConverter::convertGdcToTerrainLocal(origin.latitude, origin.longitude, p.latitude, p.longitude,
                                                 p.height, x, y, z);
        Geodetic back;
        CoordConverter::convertLocalToGdc(origin.latitude, origin.longitude, x, y, z, back.latitude,
                                          back.longitude, back.height);
        EXPECT_NEAR(back.latitude, p.latitude, 1e-12);
        EXPECT_NEAR(back.longitude, p.longitude, 1e-12);
        // Compared for exact equality, while the angles are allowed rounding.
        EXPECT_EQ(back.height, p.height);
    }
}
