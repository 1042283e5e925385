// WGS84 conversions between geocentric, geodetic, terrain-local, UTM and MGRS positions, and between DIS
// Euler angles and local heading, pitch and roll.
//
// Frames: geocentric (GCC) x, y, z in metres, earth-centred, x towards longitude 0, y towards 90° east,
// z towards the north pole. Geodetic (GDC) latitude and longitude in degrees, height in metres above the
// ellipsoid. Terrain-local: x east, y north, z up in metres on a flat earth of 111120 m per degree.
// DIS body axes: x forward, y right, z down.
#pragma once

#include <string>

namespace quorvis
{
namespace utility
{

// Static functions only. Every table is filled while the library loads, so any thread may call at once.
class CoordConverter
{
public:
    CoordConverter() = delete;

    // Makes sure the tables are filled; they already are once the library is loaded.
    static void initialize();

    // Exact to well below a millimetre from 30 km below the ellipsoid to 450000 km above it, without
    // iteration. A point within 30 km of the centre keeps its direction; its height is taken from the point
    // 100000 times farther out, less 99999 times its distance from the centre. A NaN height coordinate on
    // the polar axis is reported on the standard error stream.
    static void convertGccToGdc(double x, double y, double z, double& latitude, double& longitude,
                                double& height);
    // Within about 0.1 mm of the exact formula.
    static void convertGdcToGcc(double latitude, double longitude, double height, double& x, double& y,
                                double& z);

    // Flat-earth offsets from the origin: x east, y north (111120 m per degree), z = height.
    static void convertGdcToTerrainLocal(double originLatitude, double originLongitude, double latitude,
                                         double longitude, double height, double& x, double& y, double& z);
    static void convertLocalToGdc(double originLatitude, double originLongitude, double x, double y, double z,
                                  double& latitude, double& longitude, double& height);

    // DIS Euler angles (radians; rotation from the earth-centred frame to the body) at a position to the
    // local heading (clockwise from north, in (0, 2π]: north is 2π, never 0), pitch and roll in radians.
    // Straight up or down, the heading is 2π and the whole turn about the vertical is in the roll.
    static void eulerToHpr(double latitude, double longitude, float psi, float theta, float phi,
                           double& heading, double& pitch, double& roll);
    // The inverse of eulerToHpr. Results that are not finite are 0.
    static void hprToEuler(double latitude, double longitude, double heading, double pitch, double roll,
                           float& psi, float& theta, float& phi);
    // As hprToEuler, from a local rotation matrix (nine floats row by row, whose columns are the body's
    // right, forward and up axes in east, north, up).
    static void localRotationMatrixToEuler(double latitude, double longitude, const float* matrix, float& psi,
                                           float& theta, float& phi);

    // The UTM zone (1 to 60, with the Norway and Svalbard exceptions) and latitude band letter ('C' to 'X';
    // the latitude is clamped to [-80, 84]) of a position.
    static void calculateUtmZone(double latitude, double longitude, unsigned int& zone, char& band);
    // Transverse Mercator on WGS84; `hemisphere` is 'N' or 'S' (not the band letter).
    static void convertGdcToUtm(double latitude, double longitude, unsigned int& zone, char& hemisphere,
                                double& easting, double& northing);
    // `hemisphere` 'S' or 's' is the southern hemisphere, any other letter the northern.
    static void convertUtmToGdc(unsigned int zone, char hemisphere, double easting, double northing,
                                double& latitude, double& longitude);

    // The MGRS text: zone in two digits, latitude band, the 100-km column and row letters, then `precision`
    // digits each of easting and northing (truncated). `hemisphere` as for convertUtmToGdc. Precision 0
    // writes one 0 for each; a precision above 5 gives the empty text.
    static std::string convertUtmToMgrs(double easting, double northing, unsigned int zone, char hemisphere,
                                        unsigned int precision);
    // Parses MGRS text in either case. A text of odd length begins with the zone (two digits) and band
    // letter; one of even length takes `defaultZone` and `defaultBand`. On success answers true with the
    // zone, easting and northing; otherwise false with a message in `error` (the other outputs may hold
    // partial values).
    static bool convertMgrsToUtm(unsigned int defaultZone, char defaultBand, const std::string& mgrs,
                                 unsigned int& zone, double& easting, double& northing, std::string& error);
};

} // namespace utility
} // namespace quorvis
