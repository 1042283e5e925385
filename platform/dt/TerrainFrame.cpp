/*
 * Converts points between terrain-local metres, geodetic and geocentric coordinates. The
 * constructor fixes the origin, its axes and, for UTM, the origin's zone and grid offsets; the
 * conversions only read them. A flat frame reaches geodetic coordinates by way of geocentric ones,
 * while a UTM frame does the reverse. The methods therefore call each other in both directions,
 * and the projection test at their start is what keeps them from looping.
 */
#include "platform/dt/TerrainFrame.h"

#include "utils/CoordConverter.h"

#include <cmath>

namespace quorvis
{
namespace dt
{

namespace
{
constexpr double DEG_TO_RAD = 3.141592653589793 / 180.0;
constexpr double UTM_SCALE = 0.9996;
constexpr double UTM_FALSE_EASTING = 500000.0;
constexpr double EARTH_RADIUS = 6371000.0;
} // namespace

TerrainFrame::TerrainFrame(double latitude, double longitude, double elevation,
                           TerrainProjection::Enum projection)
    : latitude(latitude), longitude(longitude), elevation(elevation), projection(projection)
{
    utility::CoordConverter::convertGdcToGcc(latitude, longitude, elevation, originGcc[0], originGcc[1],
                                             originGcc[2]);
    const double sp = std::sin(latitude * DEG_TO_RAD), cp = std::cos(latitude * DEG_TO_RAD);
    const double sl = std::sin(longitude * DEG_TO_RAD), cl = std::cos(longitude * DEG_TO_RAD);
    // At latitude and longitude 0 the rows are (0, 1, 0), (0, 0, 1) and (1, 0, 0).
    const double rows[3][3] = {{-sl, cl, 0.0}, {-sp * cl, -sp * sl, cp}, {cp * cl, cp * sl, sp}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            axes[r][c] = rows[r][c];
    if (projection == TerrainProjection::UTM)
        utility::CoordConverter::convertGdcToUtm(latitude, longitude, zone, hemisphere, originEasting,
                                                 originNorthing);
}

void TerrainFrame::utmToGdc(double x, double y, double& lat, double& lon) const
{
    // The origin's zone is used for points beyond its edge too, which keeps the local grid
    // continuous.
    utility::CoordConverter::convertUtmToGdc(zone, hemisphere, originEasting + x, originNorthing + y, lat,
                                             lon);
}

gmtl::Vec3d TerrainFrame::localToGdc(const gmtl::Vec3d& local) const
{
    if (projection == TerrainProjection::UTM)
    {
        gmtl::Vec3d gdc;
        utmToGdc(local[0], local[1], gdc[0], gdc[1]);
        gdc[2] = elevation + local[2];
        return gdc;
    }
    const gmtl::Vec3d gcc = localToGcc(local);
    gmtl::Vec3d gdc;
    utility::CoordConverter::convertGccToGdc(gcc[0], gcc[1], gcc[2], gdc[0], gdc[1], gdc[2]);
    return gdc;
}

gmtl::Vec3d TerrainFrame::gdcToLocal(double lat, double lon, double height) const
{
    if (projection != TerrainProjection::UTM)
    {
        gmtl::Vec3d gcc;
        utility::CoordConverter::convertGdcToGcc(lat, lon, height, gcc[0], gcc[1], gcc[2]);
        return gccToLocal(gcc);
    }
    unsigned int pointZone = 0;
    char pointHemisphere = 'N';
    double easting = 0.0, northing = 0.0;
    utility::CoordConverter::convertGdcToUtm(lat, lon, pointZone, pointHemisphere, easting, northing);
    // Holds only when the point falls in the origin's zone and hemisphere, because other zones
    // count easting from another central meridian.
    gmtl::Vec3d local(easting - originEasting, northing - originNorthing, height - elevation);
    if (pointZone == zone && pointHemisphere == hemisphere)
        return local;
    // Beyond the zone: invert the origin zone's projection by Newton steps from the tangent-plane guess.
    gmtl::Vec3d gcc;
    utility::CoordConverter::convertGdcToGcc(lat, lon, height, gcc[0], gcc[1], gcc[2]);
    // Must be FLAT: a UTM frame's gccToLocal would call gdcToLocal again for the same point.
    const TerrainFrame flat(latitude, longitude, elevation, TerrainProjection::FLAT);
    local = flat.gccToLocal(gcc);
    // The tangent plane's z falls with the earth's curvature, about 785 m at 100 km, so it is
    // replaced by the height difference.
    local[2] = height - elevation;
    const double step = 1.0;
    for (int iteration = 0; iteration < 20; ++iteration)
    {
        // Three evaluations, one metre apart, give the forward differences of latitude and
        // longitude along x and y.
        double la = 0.0, lo = 0.0, laX = 0.0, loX = 0.0, laY = 0.0, loY = 0.0;
        utmToGdc(local[0], local[1], la, lo);
        utmToGdc(local[0] + step, local[1], laX, loX);
        utmToGdc(local[0], local[1] + step, laY, loY);
        const double f0 = la - lat, f1 = lo - lon;
        const double a = (laX - la) / step, b = (laY - la) / step, c = (loX - lo) / step,
                     d = (loY - lo) / step;
        const double det = a * d - b * c;
        // A zero or NaN determinant cannot be divided by, so the estimate reached so far is
        // returned.
        if (!(std::fabs(det) > 0.0))
            break;
        // Cramer's rule on the 2 by 2 system. Errors in degrees over degrees per metre give
        // corrections in metres.
        const double dx = (d * f0 - b * f1) / det;
        const double dy = (a * f1 - c * f0) / det;
        local[0] -= dx;
        local[1] -= dy;
        if (std::fabs(dx) < 1e-7 && std::fabs(dy) < 1e-7)
            break;
    }
    return local;
}

gmtl::Vec3d TerrainFrame::localToGcc(const gmtl::Vec3d& local) const
{
    if (projection == TerrainProjection::UTM)
    {
        const gmtl::Vec3d gdc = localToGdc(local);
        gmtl::Vec3d gcc;
        utility::CoordConverter::convertGdcToGcc(gdc[0], gdc[1], gdc[2], gcc[0], gcc[1], gcc[2]);
        return gcc;
    }
    gmtl::Vec3d gcc = originGcc;
    // The axes are orthonormal, so their transpose undoes the rotation: this sums over rows, and
    // gccToLocal projects onto them.
    for (int k = 0; k < 3; ++k)
        gcc[k] += axes[0][k] * local[0] + axes[1][k] * local[1] + axes[2][k] * local[2];
    return gcc;
}

gmtl::Vec3d TerrainFrame::gccToLocal(const gmtl::Vec3d& gcc) const
{
    if (projection == TerrainProjection::UTM)
    {
        double lat = 0.0, lon = 0.0, height = 0.0;
        utility::CoordConverter::convertGccToGdc(gcc[0], gcc[1], gcc[2], lat, lon, height);
        return gdcToLocal(lat, lon, height);
    }
    const gmtl::Vec3d d = gcc - originGcc;
    gmtl::Vec3d local;
    for (int r = 0; r < 3; ++r)
        local[r] = axes[r][0] * d[0] + axes[r][1] * d[1] + axes[r][2] * d[2];
    return local;
}

double TerrainFrame::convergence(double lat, double lon) const
{
    // Zone 31 gives 3 degrees east. A flat frame has its grid north true at the origin's
    // longitude.
    const double centralMeridian =
        projection == TerrainProjection::UTM ? double(zone) * 6.0 - 183.0 : longitude;
    // One degree east of the meridian at latitude 30 gives about 0.5 degrees.
    return std::atan(std::tan((lon - centralMeridian) * DEG_TO_RAD) * std::sin(lat * DEG_TO_RAD)) /
           DEG_TO_RAD;
}

double TerrainFrame::scale(const gmtl::Vec3d& local) const
{
    if (projection != TerrainProjection::UTM)
        return 1.0;
    // Distance from the central meridian, where the scale is 0.9996. About 180 km away it has
    // grown to 1.
    const double x = originEasting + local[0] - UTM_FALSE_EASTING;
    return UTM_SCALE * (1.0 + x * x / (2.0 * EARTH_RADIUS * EARTH_RADIUS));
}

} // namespace dt
} // namespace quorvis
