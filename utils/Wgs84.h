// The WGS84 ellipsoid and the constants derived from it, shared by the coordinate conversions.
#pragma once

namespace quorvis
{
namespace utility
{
namespace wgs84
{

constexpr double a = 6378137.0;             // semi-major axis, metres
constexpr double a2 = 40680631590769.0;     // a², stored rather than computed
constexpr double f = 0.0033528106647474805; // flattening
constexpr double b = (1.0 - f) * a;         // semi-minor axis
constexpr double b2 = b * b;
constexpr double e2 = (2.0 - f) * f;   // first eccentricity squared
constexpr double ep2 = (a2 - b2) / b2; // second eccentricity squared
constexpr double e4 = e2 * e2;

constexpr double pi = 3.141592653589793;
constexpr double degreesToRadians = 0.017453292519943295;
constexpr double radiansToDegrees = 57.29577951308232;

} // namespace wgs84
} // namespace utility
} // namespace quorvis
