// Grid conversions of CoordConverter: UTM zones and bands, transverse Mercator, MGRS text.
#include "utils/CoordConverter.h"
#include "utils/Wgs84.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace quorvis
{
namespace utility
{

using namespace wgs84;

namespace
{

// Transverse Mercator on WGS84 for one zone and hemisphere.
struct TransverseMercator
{
    // Scale on the central meridian: every distance from the projection is multiplied by it on the
    // way out, and footpoint and the inverse series divide by it again, so both directions must
    // use the same value.
    static constexpr double k0 = 0.9996;
    static constexpr double falseEasting = 500000.0;
    // First eccentricity squared from the flattening, and below it the second, which equals e2 /
    // (1 - e2).
    static constexpr double e2 = 2.0 * f - f * f;
    static constexpr double ep2 = 1.0 / (1.0 - e2) - 1.0;
    // Third flattening, about 0.00168. Its powers shrink so fast that the meridian series can stop
    // at the fifth.
    static constexpr double n = (a - b) / (a + b);
    static constexpr double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n;
    // Coefficients of the meridian series in metres: ap multiplies the latitude in radians, and
    // bp, cp, dp and ep multiply the sines of 2, 4, 6 and 8 times the latitude. The signs
    // alternate in meridian(), not here.
    static constexpr double ap = a * (1.0 - n + 5.0 / 4.0 * (n2 - n3) + 81.0 / 64.0 * (n4 - n5));
    static constexpr double bp = 3.0 / 2.0 * a * (n - n2 + 7.0 / 8.0 * (n3 - n4) + 55.0 / 64.0 * n5);
    static constexpr double cp = 15.0 / 16.0 * a * (n2 - n3 + 3.0 / 4.0 * (n4 - n5));
    static constexpr double dp = 35.0 / 48.0 * a * (n3 - n4 + 11.0 / 16.0 * n5);
    static constexpr double ep = 315.0 / 512.0 * a * (n4 - n5);
    static constexpr double originLatitude = 0.0;

    // Zones 1 to 30 first get 183° to 357°, zones 31 to 60 get 3° to 177°. Zone 30 gives 357°,
    // which the wrap below turns into -3°; zone 31 gives 3° and is left alone.
    TransverseMercator(unsigned int zone, bool south)
        : centralMeridian(((zone <= 30 ? 6.0 * zone + 177.0 : 6.0 * zone - 183.0)) * degreesToRadians),
          falseNorthing(south ? 10000000.0 : 0.0)
    {
        if (centralMeridian > pi)
            centralMeridian -= 2.0 * pi;
    }

    // Meridian distance from the equator, from the sine and cosine of the latitude: the multiple angles
    // come from the double-angle identities instead of four more sines.
    static double meridian(double phi, double s, double c)
    {
        const double s2 = 2.0 * s * c, c2 = c * c - s * s;
        const double s4 = 2.0 * s2 * c2, c4 = c2 * c2 - s2 * s2;
        const double s6 = s4 * c2 + c4 * s2;
        const double s8 = 2.0 * s4 * c4;
        return ap * phi - bp * s2 + cp * s4 - dp * s6 + ep * s8;
    }
    // For callers without the sine and cosine at hand; forward() and the Newton loop pass theirs
    // to save computing them twice.
    static double meridian(double phi) { return meridian(phi, std::sin(phi), std::cos(phi)); }

    // Series in the longitude difference dl from the central meridian, angles in radians. Northing
    // takes the even powers, as it is the same on both sides of the meridian, and easting the odd
    // ones, as it changes sign across it.
    void forward(double phi, double lambda, double& easting, double& northing) const
    {
        // Callers may pass 0 to 2π. The longitude is brought to the range of centralMeridian
        // first, and the difference is wrapped again after the subtraction: 179° against zone 1's
        // -177° gives 356°, which becomes -4°.
        if (lambda > pi)
            lambda -= 2.0 * pi;
        double dl = lambda - centralMeridian;
        if (dl > pi)
            dl -= 2.0 * pi;
        if (dl < -pi)
            dl += 2.0 * pi;
        // 2e-10 rad is about 1.3 mm at the equator. Rounding in the degree conversion and the
        // wraps would otherwise keep points on the central meridian from getting exactly 500000 as
        // easting.
        if (std::fabs(dl) < 2e-10)
            dl = 0.0;

        const double s = std::sin(phi), c = std::cos(phi), t = s / c;
        const double t2 = t * t, t4 = t2 * t2, t6 = t4 * t2;
        const double eta = ep2 * c * c;
        const double eta2 = eta * eta, eta3 = eta2 * eta, eta4 = eta3 * eta;
        const double N = a / std::sqrt(1.0 - e2 * s * s);
        const double c3 = c * c * c, c5 = c3 * c * c, c7 = c5 * c * c;
        const double dl2 = dl * dl, dl3 = dl2 * dl, dl4 = dl3 * dl, dl5 = dl4 * dl, dl6 = dl5 * dl,
                     dl7 = dl6 * dl, dl8 = dl7 * dl;

        northing = falseNorthing + k0 * (meridian(phi, s, c) - meridian(originLatitude)) +
                   dl2 * N * s * c * k0 / 2.0 +
                   dl4 * N * s * c3 * k0 * (5.0 - t2 + 9.0 * eta + 4.0 * eta2) / 24.0 +
                   dl6 * N * s * c5 * k0 *
                       (61.0 - 58.0 * t2 + t4 + 270.0 * eta - 330.0 * t2 * eta + 445.0 * eta2 + 324.0 * eta3 -
                        680.0 * t2 * eta2 + 88.0 * eta4 - 600.0 * t2 * eta3 - 192.0 * t2 * eta4) /
                       720.0 +
                   dl8 * N * s * c7 * k0 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0;
        easting = falseEasting + dl * N * c * k0 + dl3 * N * c3 * k0 * (1.0 - t2 + eta) / 6.0 +
                  dl5 * N * c5 * k0 *
                      (5.0 - 18.0 * t2 + t4 + 14.0 * eta - 58.0 * t2 * eta + 13.0 * eta2 + 4.0 * eta3 -
                       64.0 * t2 * eta2 - 24.0 * t2 * eta3) /
                      120.0 +
                  dl7 * N * c7 * k0 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0;
    }

    // The terms of the inverse series at the footpoint latitude of a northing.
    struct Footpoint
    {
        // Shared by latitudeAt and longitudeAt, so the Newton iteration runs once per position.
        // phi is the latitude on the central meridian with the same northing, N and R are the
        // radii of curvature across and along the meridian there, and dx is the signed distance
        // from the false easting.
        double phi, c, t, t2, t4, t6, eta, eta2, eta3, eta4, N, R, dx;
    };

    // Undoes the false northing and the scale to get the meridian distance m, then solves
    // meridian(phi) = m for phi.
    Footpoint footpoint(double easting, double northing) const
    {
        const double m = meridian(originLatitude) + (northing - falseNorthing) / k0;
        const double footScale = (1.0 - e2) * a;
        // This local hides the flattening f inside the function; the flattening is already
        // contained in e2.
        Footpoint f;
        // First guess: the meridian's radius of curvature at the equator taken as constant.
        f.phi = m / footScale;
        double s = std::sin(f.phi), c = std::cos(f.phi);
        // Newton steps; once a step is below 1e-14 rad (60 nm) further ones change nothing that shows.
        for (int i = 0; i < 5; ++i)
        {
            const double root = std::sqrt(1.0 - e2 * s * s);
            // The divisor is the meridian's radius of curvature at the current latitude, which is
            // the derivative of meridian(), so this is the residual distance turned into radians.
            const double step = (m - meridian(f.phi, s, c)) / (footScale / (root * root * root));
            f.phi += step;
            if (std::fabs(step) < 1e-14)
                break;
            s = std::sin(f.phi);
            c = std::cos(f.phi);
        }
        f.c = c;
        f.t = s / c;
        f.t2 = f.t * f.t;
        f.t4 = f.t2 * f.t2;
        f.t6 = f.t4 * f.t2;
        f.eta = ep2 * c * c;
        f.eta2 = f.eta * f.eta;
        f.eta3 = f.eta2 * f.eta;
        f.eta4 = f.eta3 * f.eta;
        const double root = std::sqrt(1.0 - e2 * s * s);
        f.N = a / root;
        f.R = footScale / (root * root * root);
        f.dx = easting - falseEasting;
        // Within 0.1 mm of the central meridian the offset counts as zero, so the longitude comes
        // out as exactly the central meridian and the latitude as the footpoint latitude.
        if (std::fabs(f.dx) < 1e-4)
            f.dx = 0.0;
        return f;
    }

    // Corrects the footpoint latitude with even powers of dx, so points equally far east and west
    // of the central meridian get the same latitude. Needs nothing of the zone and is therefore
    // static.
    static double latitudeAt(const Footpoint& f)
    {
        const double t = f.t, t2 = f.t2, t4 = f.t4, t6 = f.t6;
        const double eta = f.eta, eta2 = f.eta2, eta3 = f.eta3, eta4 = f.eta4;
        const double R = f.R, N = f.N, N3 = N * N * N, N5 = N3 * N * N, N7 = N5 * N * N;
        const double k2 = k0 * k0, k4 = k2 * k2, k6 = k4 * k2, k8 = k4 * k4;
        const double dx2 = f.dx * f.dx, dx4 = dx2 * dx2, dx6 = dx4 * dx2, dx8 = dx4 * dx4;
        return f.phi - dx2 * t / (2.0 * R * N * k2) +
               dx4 * t * (5.0 + 3.0 * t2 + eta - 4.0 * eta2 - 9.0 * t2 * eta) / (24.0 * R * N3 * k4) -
               dx6 * t *
                   (61.0 + 90.0 * t2 + 46.0 * eta + 45.0 * t4 - 252.0 * t2 * eta - 3.0 * eta2 + 100.0 * eta3 -
                    66.0 * t2 * eta2 - 90.0 * t4 * eta + 88.0 * eta4 + 225.0 * t4 * eta2 + 84.0 * t2 * eta3 -
                    192.0 * t2 * eta4) /
                   (720.0 * R * N5 * k6) +
               dx8 * t * (1385.0 + 3633.0 * t2 + 4095.0 * t4 + 1575.0 * t6) / (40320.0 * R * N7 * k8);
    }

    // Odd powers of dx added to the central meridian. The same Footpoint must come from a
    // projection of the same zone, since the zone enters only through centralMeridian.
    double longitudeAt(const Footpoint& f) const
    {
        const double c = f.c, t2 = f.t2, t4 = f.t4, t6 = f.t6;
        const double eta = f.eta, eta2 = f.eta2, eta3 = f.eta3;
        const double N = f.N, N3 = N * N * N, N5 = N3 * N * N, N7 = N5 * N * N;
        const double k3 = k0 * k0 * k0, k5 = k3 * k0 * k0, k7 = k5 * k0 * k0;
        const double dx = f.dx, dx3 = dx * dx * dx, dx5 = dx3 * dx * dx, dx7 = dx5 * dx * dx;
        double lambda = centralMeridian + dx / (N * c * k0) -
                        dx3 * (1.0 + 2.0 * t2 + eta) / (6.0 * N3 * c * k3) +
                        dx5 *
                            (5.0 + 6.0 * eta + 28.0 * t2 - 3.0 * eta2 + 8.0 * t2 * eta + 24.0 * t4 -
                             4.0 * eta3 + 4.0 * t2 * eta2 + 24.0 * t2 * eta3) /
                            (120.0 * N5 * c * k5) -
                        dx7 * (61.0 + 662.0 * t2 + 1320.0 * t4 + 720.0 * t6) / (5040.0 * N7 * c * k7);
        if (lambda > pi)
            lambda -= 2.0 * pi;
        return lambda;
    }

    // In radians, after the wrap in the constructor no greater than π.
    double centralMeridian;
    // 10000000 on the southern grid, which keeps northings south of the equator positive; 0 on the
    // northern.
    double falseNorthing;
};

bool isSouth(char hemisphere)
{
    return hemisphere == 'S' || hemisphere == 's';
}

// Latitude bands, 100-km columns and 100-km rows all use this alphabet.
constexpr char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr int letterCount = 24;
constexpr int rowLetterCount = 20; // rows cycle through A to V every 2000 km
// Metres that one unit of the last digit stands for, indexed by the number of digits per
// coordinate: 3 digits give 100 m. An index above maxPrecision would read past the end, so both
// MGRS functions check it first.
constexpr double divisors[] = {100000.0, 10000.0, 1000.0, 100.0, 10.0, 1.0};
constexpr unsigned int maxPrecision = 5;

// Expects a capital; I, O and anything outside the alphabet give -1, which callers must reject or
// have ruled out.
int alphabetIndex(char letter)
{
    for (int i = 0; i < letterCount; ++i)
        if (letters[i] == letter)
            return i;
    return -1;
}

// trunc(value) clamped to [0, 23], NaN as 0: an index that is always inside the alphabet.
int clampedLetterIndex(double value)
{
    // Written as a negated comparison so that NaN also lands here instead of reaching the cast,
    // which is undefined for it.
    if (!(value > 0.0))
        return 0;
    return value >= letterCount - 1 ? letterCount - 1 : static_cast<int>(value);
}

// Whole metres within what a 64-bit integer holds; NaN as 0.
long long wholeMetres(double metres)
{
    // The bound lies below the 64-bit limit of about 9.2e18, so the cast cannot overflow.
    // Infinities fail the comparison as NaN does.
    if (!(std::fabs(metres) < 1e18))
        return 0;
    return static_cast<long long>(metres);
}

// The band letter of a latitude, with the latitude clamped to [-80, 84].
char latitudeBand(double latitude)
{
    unsigned int zone;
    char band;
    // The band does not depend on the longitude, so 0 is passed and the zone is thrown away.
    CoordConverter::calculateUtmZone(latitude, 0.0, zone, band);
    return band;
}

// The latitude band of a UTM position, from the position's latitude: within each hemisphere's bands, and
// 'I' below the lowest (south of 80° S, or south of the equator on the northern grid).
char bandOfUtm(unsigned int zone, bool south, double easting, double northing)
{
    const TransverseMercator projection(zone, south);
    double latitude =
        TransverseMercator::latitudeAt(projection.footpoint(easting, northing)) * radiansToDegrees;
    // The inverse projection is good to about 1e-10 degrees; a position on a band's edge stays on it.
    const double edge = std::round((latitude + 80.0) / 8.0) * 8.0 - 80.0;
    // Without the snap, a point at 48° that comes back as 47.99999999995° would be lettered T
    // instead of U. On the northern grid it also keeps a point on the equator from falling to 'I'.
    if (std::fabs(latitude - edge) < 1e-9)
        latitude = edge;
    // The negated comparison sends a NaN latitude to 'I' as well.
    if (!(latitude >= (south ? -80.0 : 0.0)))
        return 'I';
    const char band = latitudeBand(latitude);
    // A southern-grid position on or north of the equator stays in M, the highest southern band,
    // so that the letter still tells which grid the northing belongs to.
    return south && band > 'M' ? 'M' : band;
}

// Expects a capital, so lower-case input must go through upper() first.
bool isValidBand(char band)
{
    return band >= 'C' && band <= 'X' && band != 'I' && band != 'O';
}

// The northing that the row letter leaves open by whole 2000-km cycles: the one nearest to the middle of
// the band on the central meridian. Every northing of a band lies within 700 km of that middle, so the
// choice holds for all bands (X's twelve degrees included) and for truncated digits of any precision.
double northingInBand(char band, double rowNorthing)
{
    const int index = alphabetIndex(band) - alphabetIndex('C');
    const double lower = -80.0 + 8.0 * index;
    const double upper = band == 'X' ? 84.0 : lower + 8.0;
    const bool south = band < 'N';
    const double middle =
        TransverseMercator::k0 * TransverseMercator::meridian((lower + upper) * 0.5 * degreesToRadians) +
        (south ? 10000000.0 : 0.0);
    // For band U the middle is 52°, about 5761000 m. A row northing of 1411000 is 2.18 cycles
    // short, rounded to 2, which gives 5411000.
    const double cycles = std::round((middle - rowNorthing) / 2000000.0);
    return rowNorthing + cycles * 2000000.0;
}

const char* const lengthError = "The MGRS string must be no longer that 12 digits.";
const char* const prefixError = "The string must begin with 2 digits followed by a letter.";
const char* const lettersError = "The intra-zone grid designations must be letters.";
const char* const digitsError = "All characters following the zone designations must be digits.";
const char* const syntaxError = "Internal error when parsing input.  Check input syntax: ";

// The character functions are undefined for negative values other than EOF, and plain char may be
// signed, hence the casts here and in the two helpers below.
bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

char upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

void CoordConverter::calculateUtmZone(double latitude, double longitude, unsigned int& zone, char& band)
{
    if (!(latitude >= -80.0)) // NaN included
        latitude = -80.0;
    if (latitude > 84.0)
        latitude = 84.0;

    // Both branches number six-degree strips from 180° west, the second for longitudes given as
    // 180 to 360: 0° gives 31, and 181° gives 1.17, so zone 1. NaN and values beyond the range
    // fall back to 1.
    const double z = std::trunc(longitude < 180.0 ? longitude / 6.0 + 31.0 : longitude / 6.0 - 29.0);
    zone = (z >= 0.0 && z <= 60.0) ? static_cast<unsigned int>(z) : 1u;

    // Norway and Svalbard; only east of Greenwich.
    const int LAT = static_cast<int>(latitude);
    // Replaces the regular zone by widened ones. At 60° north, 5° east is regularly zone 31 but
    // becomes 32. From 72° north, zones 32, 34 and 36 are not used, and their strips go to the
    // neighbours.
    if (longitude >= 0.0 && longitude < 42.0)
    {
        const int LON = static_cast<int>(longitude);
        if (LAT >= 56 && LAT <= 63)
        {
            if (LON <= 2)
                zone = 31;
            else if (LON <= 11)
                zone = 32;
        }
        else if (LAT > 71)
        {
            if (LON <= 8)
                zone = 31;
            else if (LON <= 20)
                zone = 33;
            else if (LON <= 32)
                zone = 35;
            else
                zone = 37;
        }
    }

    // X is twelve degrees high; the formula below would go one letter further from 80° on.
    if (latitude >= 80.0)
    {
        band = 'X';
        return;
    }
    band = static_cast<char>('C' + static_cast<int>(std::floor((latitude + 80.0) * 0.125)));
    if (band >= 'I')
        ++band;
    if (band >= 'O')
        ++band;
}

void CoordConverter::convertGdcToUtm(double latitude, double longitude, unsigned int& zone, char& hemisphere,
                                     double& easting, double& northing)
{
    char band;
    calculateUtmZone(latitude, longitude, zone, band);
    // Bands C to M lie south of the equator and N onwards north, so latitude 0 is on the northern
    // grid.
    hemisphere = band < 'N' ? 'S' : 'N';
    // The latitude itself is projected unclamped; the clamp in calculateUtmZone affects only the
    // zone and band.
    const double phi = latitude * degreesToRadians;
    double lambda = longitude * degreesToRadians;
    if (lambda < 0.0)
        lambda += 6.283185307279586;
    TransverseMercator(zone, hemisphere == 'S').forward(phi, lambda, easting, northing);
}

void CoordConverter::convertUtmToGdc(unsigned int zone, char hemisphere, double easting, double northing,
                                     double& latitude, double& longitude)
{
    const TransverseMercator projection(zone, isSouth(hemisphere));
    const TransverseMercator::Footpoint footpoint = projection.footpoint(easting, northing);
    latitude = TransverseMercator::latitudeAt(footpoint) * radiansToDegrees;
    longitude = projection.longitudeAt(footpoint) * radiansToDegrees;
}

std::string CoordConverter::convertUtmToMgrs(double easting, double northing, unsigned int zone,
                                             char hemisphere, unsigned int precision)
{
    if (precision > maxPrecision)
        return std::string();
    const char band = bandOfUtm(zone, isSouth(hemisphere), easting, northing);

    // Column letters repeat every three zones, eight letters per set: A to H, J to R, S to Z. In
    // zone 31 (set 0) an easting of 448000 gives index 0 + 4 - 1 = 3, D.
    const int set = static_cast<int>((zone - 1u) % 3u);
    const char column = letters[clampedLetterIndex(set * 8 + std::trunc(easting / 100000.0) - 1)];
    // Even zones start their rows five letters later, so northing 0 is row A in zone 31 but F in
    // zone 32. convertMgrsToUtm takes the same 500000 off again.
    const double rowNorthing = zone % 2 == 0 ? northing + 500000.0 : northing;
    const char row = letters[clampedLetterIndex(std::fmod(rowNorthing, 2000000.0) / 100000.0)];

    // Integer division cuts digits off instead of rounding, so the text names the square that
    // contains the point: 48251 at precision 3 gives 482. Rounding could carry 99999 out of its
    // 100-km square.
    const long long e = wholeMetres(easting) % 100000 / static_cast<long long>(divisors[precision]);
    const long long n = wholeMetres(northing) % 100000 / static_cast<long long>(divisors[precision]);
    char text[64];
    // Precision 0 writes a single 0 for each coordinate.
    const int width = precision == 0 ? 1 : static_cast<int>(precision);
    // The widths pad with leading zeros, which the parser relies on to split the digits in half:
    // 42 at precision 5 is written 00042.
    std::snprintf(text, sizeof text, "%02d%c%c%c%0*lld%0*lld", static_cast<int>(zone), band, column, row,
                  width, e, width, n);
    return text;
}

bool CoordConverter::convertMgrsToUtm(unsigned int defaultZone, char defaultBand, const std::string& mgrs,
                                      unsigned int& zone, double& easting, double& northing,
                                      std::string& error)
{
    const auto fail = [&error](const std::string& message)
    {
        error = message;
        return false;
    };
    // Two zone digits, a band letter, two square letters and twice five digits make 15.
    if (mgrs.size() > 15)
        return fail(lengthError);

    std::string rest = mgrs;
    char band = defaultBand;
    zone = defaultZone;
    // The square letters and the two equal digit groups are always even in number, so an odd
    // length can only come from the three-character prefix. "31UDQ4811" has 9 characters and
    // splits into zone 31, band U and "DQ4811".
    if (mgrs.size() % 2 == 1)
    {
        // The length is tested first so that the characters read after it exist.
        if (mgrs.size() < 3 || !isDigit(mgrs[0]) || !isDigit(mgrs[1]) || !isLetter(mgrs[2]))
            return fail(prefixError);
        zone = static_cast<unsigned int>((mgrs[0] - '0') * 10 + (mgrs[1] - '0'));
        band = mgrs[2];
        rest = mgrs.substr(3);
    }
    if (rest.size() < 2 || !isLetter(rest[0]) || !isLetter(rest[1]))
        return fail(lettersError);
    // Besides reporting bad input, this leaves std::stod below nothing but plain digits, with no
    // sign, point or exponent.
    for (std::size_t i = 2; i < rest.size(); ++i)
        if (!isDigit(rest[i]))
            return fail(digitsError);

    // Each coordinate has as many digits as the other; more than five is no MGRS precision.
    const std::size_t digits = (rest.size() - 2) / 2;
    // At least one digit per coordinate is required, so the bare square "31UDQ" is refused, and
    // the limit keeps the index into divisors in range.
    if (digits == 0 || digits > maxPrecision)
        return fail(syntaxError + mgrs);

    band = upper(band);
    // Runs for the defaults too, so a bad defaultZone or defaultBand fails here with the same
    // message as a bad prefix.
    if (zone < 1 || zone > 60 || !isValidBand(band))
        return fail(prefixError);

    // Only the zone's own eight columns and the twenty row letters name a 100-km square.
    const int set = static_cast<int>((zone - 1) % 3);
    const int columnIndex = alphabetIndex(upper(rest[0]));
    const int rowIndex = alphabetIndex(upper(rest[1]));
    if (columnIndex < set * 8 || columnIndex >= set * 8 + 8 || rowIndex < 0 || rowIndex >= rowLetterCount)
        return fail(lettersError);

    const double multiplier = divisors[digits];
    // The missing digits count as zeros, so the result is the south-west corner of the named
    // square: "48" with multiplier 1000 is 48000 m.
    const double eastingDigits = std::stod(rest.substr(2, digits)) * multiplier;
    const double northingDigits = std::stod(rest.substr(2 + digits, digits)) * multiplier;

    double n = rowIndex * 100000.0 + northingDigits;
    if (zone % 2 == 0)
    {
        // Undoes the row shift of even zones and stays within one cycle: in zone 32 row F gives 0,
        // and row A gives -500000, which becomes 1500000.
        n -= 500000.0;
        if (n < 0.0)
            n += 2000000.0;
    }
    // For bands below N the result includes the southern false northing. The hemisphere is not an
    // output, so a caller passing this on to convertUtmToGdc has to take it from the band letter.
    northing = northingInBand(band, n);
    // The reverse of the column formula in convertUtmToMgrs: D in zone 31 is (3 + 1 - 0) · 100000,
    // which with 48000 gives 448000.
    easting = (columnIndex + 1 - set * 8) * 100000.0 + eastingDigits;
    return true;
}

} // namespace utility
} // namespace quorvis
