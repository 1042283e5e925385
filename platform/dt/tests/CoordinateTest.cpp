// Terrain-local, geocentric and geodetic positions around the geodetic origin.
#include "platform/dt/DynamicTerrainManager.h"

#include "platform/gmtl/VecOps.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quorvis
{
namespace dt
{
namespace
{

class CoordinateTest : public ::testing::Test
{
protected:
    void SetUp() override { terrain->setGeodeticOrigin(47.37, 8.54, 408.0, TerrainProjection::FLAT); }
    DynamicTerrainManager* terrain = DynamicTerrainManager::instance();
};

TEST_F(CoordinateTest, TheOriginIsWhereTheGeodeticOriginSays)
{
    EXPECT_EQ(terrain->getGeodeticOrigin(), gmtl::Vec3d(47.37, 8.54, 408.0));
    // WGS84 geocentric position of (47.37 N, 8.54 E, 408 m) as cs2cs gives it.
    const gmtl::Vec3d gcc = terrain->convertTerrainLocalToGcc(gmtl::Vec3d(0, 0, 0));
    EXPECT_NEAR(gcc[0], 4279805.0927, 1e-3);
    EXPECT_NEAR(gcc[1], 642676.0794, 1e-3);
    EXPECT_NEAR(gcc[2], 4670021.3324, 1e-3);
    // (47.38 N, 8.55 E, 408 m) in the origin's east-north-up frame, from PROJ's topocentric conversion.
    const gmtl::Vec3d enu = terrain->convertGdcToTerrainLocal(gmtl::Vec3d(47.38, 8.55, 408.0));
    EXPECT_NEAR(enu[0], 755.199016, 1e-4);
    EXPECT_NEAR(enu[1], 1111.901223, 1e-4);
    EXPECT_NEAR(enu[2], -0.141661, 1e-4);
    EXPECT_NEAR(gmtl::length(terrain->convertGdcToTerrainLocal(gmtl::Vec3d(47.37, 8.54, 408.0))), 0.0, 1e-6);
}

TEST_F(CoordinateTest, ConversionsAreInversesAndAnswerInTheirOwnOrder)
{
    const gmtl::Vec3d points[] = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 5}, {-3500.5, 12000.25, -40}, {4, 4, 0}};
    for (const gmtl::Vec3d& p : points)
    {
        const gmtl::Vec3d back = terrain->convertGccToTerrainLocal(terrain->convertTerrainLocalToGcc(p));
        EXPECT_NEAR(gmtl::length(back - p), 0.0, 1e-6);
        // Geodetic out is (longitude, latitude, height); geodetic in is (latitude, longitude, height).
        const gmtl::Vec3d lonLatH = terrain->convertTerrainLocalToGdc(p);
        const gmtl::Vec3d again =
            terrain->convertGdcToTerrainLocal(gmtl::Vec3d(lonLatH[1], lonLatH[0], lonLatH[2]));
        EXPECT_NEAR(gmtl::length(again - p), 0.0, 1e-3);
    }
    // A kilometre north is about 0.009 degrees of latitude here, east changes the longitude.
    const gmtl::Vec3d north = terrain->convertTerrainLocalToGdc(gmtl::Vec3d(0, 1000, 0));
    EXPECT_NEAR(north[0], 8.54, 1e-6);
    EXPECT_NEAR(north[1], 47.37 + 1000.0 / 111180.0, 1e-4);
    const gmtl::Vec3d east = terrain->convertTerrainLocalToGdc(gmtl::Vec3d(1000, 0, 0));
    EXPECT_GT(east[0], 8.54 + 0.01);
    EXPECT_NEAR(east[1], 47.37, 1e-3);
    // Off the tangent plane the ground curves away: 1 km out, the plane is ~8 cm above the ellipsoid.
    EXPECT_NEAR(east[2] - 408.0, 0.078, 0.01);

    double convergence = 0.0, scale = 0.0;
    terrain->convertTerrainLocalToGcc(gmtl::Vec3d(1000, 0, 0), convergence, scale);
    EXPECT_GT(convergence, 0.0);
    EXPECT_DOUBLE_EQ(scale, 1.0);
}

TEST_F(CoordinateTest, UtmTerrainsMeasureEastingAndNorthingFromTheOrigin)
{
    // Expected values: cs2cs, WGS84 UTM zone 32, easting and northing minus the origin's.
    struct Case
    {
        const char* name;
        double originLat, originLon, lat, lon, x, y;
    };
    const Case cases[] = {
        {"inside the zone", 47.37, 8.54, 47.38, 8.55, 466031.8351 - 465270.4231, 5247491.6987 - 5246384.7760},
        {"beyond the zone's edge", 47.37, 11.9, 47.37, 12.3, 749135.9224 - 718939.8934,
         5251563.6747 - 5250360.4623},
        {"beyond the edge and north", 47.37, 11.9, 47.5, 12.3, 748522.4634 - 718939.8934,
         5266009.1837 - 5250360.4623},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        terrain->setGeodeticOrigin(c.originLat, c.originLon, 500.0, TerrainProjection::UTM);
        EXPECT_EQ(terrain->getProjection(), TerrainProjection::UTM);
        const gmtl::Vec3d local = terrain->convertGdcToTerrainLocal(gmtl::Vec3d(c.lat, c.lon, 520.0));
        EXPECT_NEAR(local[0], c.x, 2e-3);
        EXPECT_NEAR(local[1], c.y, 2e-3);
        EXPECT_NEAR(local[2], 20.0, 1e-6);
        const gmtl::Vec3d lonLatH = terrain->convertTerrainLocalToGdc(local);
        EXPECT_NEAR(lonLatH[0], c.lon, 1e-8);
        EXPECT_NEAR(lonLatH[1], c.lat, 1e-8);
        const gmtl::Vec3d back = terrain->convertGccToTerrainLocal(terrain->convertTerrainLocalToGcc(local));
        EXPECT_NEAR(gmtl::length(back - local), 0.0, 1e-4);
    }
    double convergence = 0.0, scale = 0.0;
    terrain->convertTerrainLocalToGcc(gmtl::Vec3d(0, 0, 0), convergence, scale);
    EXPECT_GT(convergence, 1.5) << "2.9 degrees east of the central meridian at 47 N";
    EXPECT_GT(scale, 0.9996);
}

TEST_F(CoordinateTest, ConversionsMayRunOnOtherThreadsWhileTheOriginIsSet)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [this]
            {
                for (int k = 0; k < 2000; ++k)
                {
                    const gmtl::Vec3d p(k, -k, 1.0);
                    const gmtl::Vec3d back =
                        terrain->convertGccToTerrainLocal(terrain->convertTerrainLocalToGcc(p));
                    // Between the two calls the origin may move; the answers stay finite and whole.
                    EXPECT_TRUE(std::isfinite(back[0]) && std::isfinite(back[1]) && std::isfinite(back[2]));
                }
            });
    for (int k = 0; k < 200; ++k)
        terrain->setGeodeticOrigin(47.0 + k * 1e-4, 8.5, 400.0, TerrainProjection::FLAT);
    for (std::thread& t : threads)
        t.join();
}

} // namespace
} // namespace dt
} // namespace quorvis
