// The terrain manager's conversions against GeographicLib's CartConvert.
#include "terrain/tests/TerrainFixture.h"

#include "utils/tests/ReferenceTool.h"

#include <cstdio>
#include <string>
#include <vector>

namespace quorvis
{
namespace terrain
{
namespace test
{
namespace
{

using ConversionTest = TerrainTest;

// Takes four terrain-local points through the geodetic and geocentric conversions, feeds the
// geodetic answers to CartConvert and expects its output to match the geocentric ones within a
// millimetre. The same points then check the conversion form with extra outputs and the way back
// from geocentric vectors to terrain-local. A second test does that round trip for a page's corner
// and edges.
TEST_F(ConversionTest, GeodeticAnswerMapsToTheGeocentricAnswerThroughCartConvert)
{
    const gmtl::Vec3d locals[] = {{0, 0, 0}, {1250.5, -830.25, 42.0}, {-20000, 15000, -300}, {5, 5, 5000}};
    std::vector<std::string> input;
    std::vector<gmtl::Vec3d> geocentric;
    for (const gmtl::Vec3d& local : locals)
    {
        gmtl::Vec3d gdc, gcc;
        terrain->convertTerrainLocalToGdc(local, gdc); // (longitude, latitude, height)
        terrain->convertTerrainLocalToGcc(local, gcc);
        char line[128];
        // The tool takes latitude first while gdc holds longitude first, so the two are swapped.
        // Twelve decimals of a degree are about 0.1 micrometres on the ground, far below the 1e-3
        // tolerance.
        std::snprintf(line, sizeof line, "%.12f %.12f %.6f", gdc[1], gdc[0], gdc[2]);
        input.push_back(line);
        geocentric.push_back(gcc);
    }
    const std::vector<std::string> output = utility::test::runReferenceTool("CartConvert -p 6", input);
    ASSERT_EQ(output.size(), input.size());
    for (std::size_t k = 0; k < output.size(); ++k)
    {
        const std::vector<std::string> xyz = utility::test::fields(output[k]);
        ASSERT_EQ(xyz.size(), 3u) << output[k];
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(std::stod(xyz[axis]), geocentric[k][axis], 1e-3) << k << " axis " << axis;
    }

    // The two-output forms and the record helpers answer the same points.
    gmtl::Vec3d gcc, viaExtras;
    double convergence = 0, scale = 0;
    terrain->convertTerrainLocalToGcc(locals[1], gcc);
    terrain->convertTerrainLocalToGcc(locals[1], viaExtras, convergence, scale);
    EXPECT_EQ(gcc, viaExtras);
    gmtl::Vec3d a, b, corner;
    // The first two arguments are offsets from the corner in the third. geocentric[0] belongs to
    // local (0, 0, 0), so a must come back as (1250.5, -830.25).
    terrain->toTerrainLocal(gmtl::Vec3d(gcc - geocentric[0]), gmtl::Vec3d(0, 0, 0), geocentric[0], a, b,
                            corner);
    EXPECT_NEAR(a[0], locals[1][0], 1e-6);
    EXPECT_NEAR(a[1], locals[1][1], 1e-6);
    EXPECT_NEAR(corner[2], 0.0, 1e-6);
}

TEST_F(ConversionTest, PageVectorsSpanThePage)
{
    gmtl::Vec3d se, nw, sw;
    terrain->toGcc(dt::DynamicTerrainPageIndex(3, -2), se, nw, sw);
    gmtl::Vec3d outSe, outNw, outSw;
    terrain->toTerrainLocal(se, nw, sw, outSe, outNw, outSw);
    // Pages are 4 m wide: index (3, -2) starts at (12, -8), the south-east end adds 4 to x and the
    // north-west end adds 4 to y.
    EXPECT_NEAR(outSw[0], 12.0, 1e-6);
    EXPECT_NEAR(outSw[1], -8.0, 1e-6);
    EXPECT_NEAR(outSe[0], 16.0, 1e-6);
    EXPECT_NEAR(outSe[1], -8.0, 1e-6);
    EXPECT_NEAR(outNw[0], 12.0, 1e-6);
    EXPECT_NEAR(outNw[1], -4.0, 1e-6);
}

} // namespace
} // namespace test
} // namespace terrain
} // namespace quorvis
