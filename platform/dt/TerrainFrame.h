// How terrain-local metres sit on the WGS84 earth around a geodetic origin.
#pragma once

#include "platform/dt/Types.h"
#include "platform/gmtl/Vec.h"

namespace quorvis
{
namespace dt
{

/// An immutable value: copy it to use it on another thread.
/// - FLAT: east-north-up on the tangent plane at the origin; z along the origin's up direction.
/// - UTM: x and y are easting and northing in the origin's UTM zone minus the origin's, also beyond the
///   zone's edge; z is the height above the ellipsoid minus the origin's elevation.
class TerrainFrame
{
public:
    TerrainFrame() : TerrainFrame(0.0, 0.0, 0.0, TerrainProjection::FLAT) {}
    TerrainFrame(double latitude, double longitude, double elevation, TerrainProjection::Enum projection);

    double getLatitude() const { return latitude; }
    double getLongitude() const { return longitude; }
    double getElevation() const { return elevation; }
    TerrainProjection::Enum getProjection() const { return projection; }

    gmtl::Vec3d localToGcc(const gmtl::Vec3d& local) const;
    gmtl::Vec3d gccToLocal(const gmtl::Vec3d& gcc) const;
    /// (latitude, longitude, height) of a local point, and back.
    gmtl::Vec3d localToGdc(const gmtl::Vec3d& local) const;
    gmtl::Vec3d gdcToLocal(double latitude, double longitude, double height) const;
    /// Angle from grid north to true north at a geodetic position (degrees, positive east of the
    /// frame's central meridian in the north).
    double convergence(double latitude, double longitude) const;
    /// Local metres per metre on the ellipsoid at a local point (1 on the tangent plane).
    double scale(const gmtl::Vec3d& local) const;

private:
    void utmToGdc(double x, double y, double& lat, double& lon) const;

    double latitude;
    double longitude;
    double elevation;
    TerrainProjection::Enum projection;
    gmtl::Vec3d originGcc;
    // Rows: east, north and up unit vectors in geocentric axes.
    double axes[3][3];
    unsigned int zone = 0;
    char hemisphere = 'N';
    double originEasting = 0.0;
    double originNorthing = 0.0;
};

} // namespace dt
} // namespace quorvis
