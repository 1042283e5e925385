// UTM and MGRS against GeographicLib's GeoConvert, and the MGRS parser's rules and errors.
#include "utils/CoordConverter.h"
#include "utils/tests/ReferenceTool.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>

using quorvis::utility::CoordConverter;
using namespace quorvis::utility::test;

namespace
{

// Limit for each comparison with the reference tool and for deciding when truncation is ambiguous.
constexpr double millimetre = 1e-3;

// Degrees, positive to the north and east.
struct Position
{
    double latitude, longitude;
};

// Equator, both hemispheres, the approaches to 84° N and 80° S, zone edges, longitude ±180, every
// latitude band near both of its edges (on and off the central meridian), Norway and Svalbard.
std::vector<Position> gridPoints()
{
    std::vector<Position> points;
    for (double lat : {-80.0, -79.9999, -64.5, -33.3, -0.0001, 0.0, 0.0001, 17.77, 51.5, 83.9999, 84.0})
        for (double lon : {-180.0, -179.9999, -177.0, -174.000001, -0.000001, 0.0, 2.999999, 3.0, 5.999999,
                           6.000001, 100.5, 177.77, 179.9999, 180.0})
            points.push_back({lat, lon});
    for (int band = 0; band < 20; ++band)
    {
        // Bands start every 8° from -80: band 10 covers 0 to 8 and is sampled at 0.0001, 4 and
        // 7.9999.
        const double lower = -80.0 + 8.0 * band;
        for (double lon : {3.0, 5.999, 9.25, -69.0, -71.9999, 126.0001})
        {
            points.push_back({lower + 0.0001, lon});
            points.push_back({lower + 4.0, lon});
            // The last band runs from 72° to 84°, so 79.9999 would not be near its upper edge; the
            // list above already covers 83.9999 and 84.
            if (band < 19)
                points.push_back({lower + 7.9999, lon});
        }
    }
    // Norway (zone 32 widened west to 3° E between 56° and 64° N) and Svalbard (zones 31, 33, 35, 37 above
    // 72° N).
    for (double lat : {55.9999, 56.0, 56.0001, 60.0, 63.9999, 64.0})
        for (double lon : {-0.0001, 0.0001, 2.9999, 3.0001, 5.0, 8.9999, 11.9999, 12.0001})
            points.push_back({lat, lon});
    for (double lat : {71.9999, 72.0, 72.0001, 72.5, 78.0, 83.9999})
        for (double lon :
             {0.0001, 8.9999, 9.0001, 15.0, 20.9999, 21.0001, 32.9999, 33.0001, 41.9999, 42.0001})
            points.push_back({lat, lon});
    return points;
}

std::string coordinates(const Position& p)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10f %.10f", p.latitude, p.longitude);
    return text;
}

// Easting and northing are in metres; the hemisphere is held in upper case, the form the
// conversion reports it in.
struct Utm
{
    unsigned int zone;
    char hemisphere;
    double easting, northing;
};

// GeoConvert's UTM output "32n 276979.9264 6658157.2024".
Utm parseUtm(const std::string& line)
{
    const std::vector<std::string> f = fields(line);
    // A line without exactly three fields keeps zone 0 and '?', which match no real result, so the
    // comparison fails at that point instead of reading absent fields.
    Utm utm{0, '?', 0, 0};
    if (f.size() == 3 && f[0].size() >= 2)
    {
        // stoul stops at the first non-digit, so "32n" gives 32, and the last character is raised
        // to 'N'.
        utm.zone = static_cast<unsigned int>(std::stoul(f[0]));
        utm.hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0].back())));
        utm.easting = std::stod(f[1]);
        utm.northing = std::stod(f[2]);
    }
    return utm;
}

// Result i belongs to point i. The option -t keeps points at the polar limits, such as 84° N, in
// UTM instead of the polar grid, and -p 6 prints metres to six decimals.
std::vector<Utm> referenceUtm(const std::vector<Position>& points)
{
    std::vector<std::string> input;
    for (const Position& p : points)
        input.push_back(coordinates(p));
    std::vector<Utm> result;
    for (const std::string& line : runReferenceTool("GeoConvert -u -t -p 6", input))
        result.push_back(parseUtm(line));
    return result;
}

// True when the value lies within a millimetre of a multiple of `step`, where truncating to that
// step could go either way between two conversions that agree to a millimetre.
bool nearStep(double value, double step)
{
    // With step 10, 19.9995 leaves 9.9995, which is 0.0005 short of the next step and so near; 15
    // leaves 5 and is not. A negative value leaves a negative rest and counts as near.
    const double rest = std::fmod(value, step);
    return rest < millimetre || step - rest < millimetre;
}

} // namespace

TEST(Utm, AgreesWithGeoConvertWithinAMillimetreBothWays)
{
    const std::vector<Position> points = gridPoints();
    const std::vector<Utm> reference = referenceUtm(points);
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        const Position& p = points[i];
        const Utm& ref = reference[i];
        Utm utm;
        CoordConverter::convertGdcToUtm(p.latitude, p.longitude, utm.zone, utm.hemisphere, utm.easting,
                                        utm.northing);
        const std::string where = coordinates(p);
        EXPECT_EQ(utm.zone, ref.zone) << where;
        EXPECT_EQ(utm.hemisphere, ref.hemisphere) << where;
        EXPECT_NEAR(utm.easting, ref.easting, millimetre) << where;
        EXPECT_NEAR(utm.northing, ref.northing, millimetre) << where;

        Position back;
        // Starts from the reference's numbers, so that a forward error cannot hide in the round
        // trip. The hemisphere goes in as lower case here, which the inverse must accept as well.
        CoordConverter::convertUtmToGdc(ref.zone, ref.hemisphere == 'S' ? 's' : 'n', ref.easting,
                                        ref.northing, back.latitude, back.longitude);
        // A rounded length of a degree is enough, since only differences of about a millimetre are
        // judged. In the next step the remainder makes -180 and 180 the same meridian.
        const double north = (back.latitude - p.latitude) * 111000.0;
        const double east = std::remainder(back.longitude - p.longitude, 360.0) * 111000.0 *
                            std::cos(p.latitude * M_PI / 180.0);
        EXPECT_LT(std::hypot(north, east), millimetre)
            << where << " back " << back.latitude << ' ' << back.longitude;
    }
}

TEST(Utm, ZoneAndBandRules)
{
    struct Case
    {
        double latitude, longitude;
        unsigned int zone;
        char band;
    };
    // The plain rule is floor((longitude + 180) / 6) + 1: longitude 0 gives 31, and 180 wraps
    // round to 1. Norway and Svalbard depart from it: (60, 5) is 32 instead of 31, and (72,
    // 8.9999) is 31 instead of 32, while (71.9999, 9.5) just below still follows it. A value on a
    // band's lower edge belongs to that band, so 8 is P and 7.9999 is N. Latitudes beyond the grid
    // take the end bands C and X, and NaN takes the first zone and band.
    const Case cases[] = {
        {0, 0, 31, 'N'},         {0, -180, 1, 'N'},
        {0, 180, 1, 'N'},        {0, -177, 1, 'N'},
        {0, -0.5, 30, 'N'},      {60, 5, 32, 'V'},
        {78, 40, 37, 'X'},       {80, 0, 31, 'X'},
        {85, 100, 47, 'X'},      {-80, 0, 31, 'C'},
        {-85, 0, 31, 'C'},       {7.9999, 0, 31, 'N'},
        {8, 0, 31, 'P'},         {-8.0001, 0, 31, 'L'},
        {-8, 0, 31, 'M'},        {56, 2.9999, 31, 'V'},
        {72, 8.9999, 31, 'X'},   {72, -5, 30, 'X'},
        {71.9999, 9.5, 32, 'W'}, {std::nan(""), std::nan(""), 1, 'C'},
    };
    for (const Case& c : cases)
    {
        unsigned int zone;
        char band;
        CoordConverter::calculateUtmZone(c.latitude, c.longitude, zone, band);
        EXPECT_EQ(zone, c.zone) << c.latitude << ' ' << c.longitude;
        EXPECT_EQ(band, c.band) << c.latitude << ' ' << c.longitude;
    }
}

TEST(Utm, KnownValues)
{
    Utm utm;
    // Longitude 3 is the central meridian of zone 31, where the easting is the fixed offset of
    // 500000; on the equator the northing is 0.
    CoordConverter::convertGdcToUtm(0, 3, utm.zone, utm.hemisphere, utm.easting, utm.northing);
    EXPECT_EQ(utm.zone, 31u);
    EXPECT_EQ(utm.hemisphere, 'N');
    EXPECT_NEAR(utm.easting, 500000, 1e-9);
    EXPECT_NEAR(utm.northing, 0, 1e-9);
    // Southern northings count up to 10000000 at the equator, so this point lies 55265.0371 m
    // south of it on the grid.
    CoordConverter::convertGdcToUtm(-0.5, 3, utm.zone, utm.hemisphere, utm.easting, utm.northing);
    EXPECT_EQ(utm.hemisphere, 'S');
    EXPECT_NEAR(utm.northing, 9944734.9629, 1e-3);
}

TEST(Mgrs, AgreesWithGeoConvertAtEveryPrecision)
{
    const std::vector<Position> points = gridPoints();
    const std::vector<Utm> reference = referenceUtm(points);
    std::vector<std::string> input;
    for (const Position& p : points)
        input.push_back(coordinates(p));
    for (unsigned int precision = 1; precision <= 5; ++precision)
    {
        // GeoConvert counts precision from one metre: five digits per coordinate are its 0, one
        // digit its -4. The cast to int is needed because the unsigned difference would wrap
        // round.
        const std::vector<std::string> mgrs =
            runReferenceTool("GeoConvert -m -t -p " + std::to_string(int(precision) - 5), input);
        // Side of the square that the text names: 10000 m for one digit, 1 m for five.
        const double step = std::pow(10.0, 5 - int(precision));
        for (std::size_t i = 0; i < mgrs.size() && i < reference.size(); ++i)
        {
            const Utm& ref = reference[i];
            if (nearStep(ref.easting, step) || nearStep(ref.northing, step))
                continue; // a millimetre decides the last digit
            Utm utm;
            CoordConverter::convertGdcToUtm(points[i].latitude, points[i].longitude, utm.zone, utm.hemisphere,
                                            utm.easting, utm.northing);
            // Built from the converter's own UTM values and not the reference's, so this covers
            // the whole path from degrees to text.
            const std::string text = CoordConverter::convertUtmToMgrs(utm.easting, utm.northing, utm.zone,
                                                                      utm.hemisphere, precision);
            EXPECT_EQ(text, mgrs[i]) << coordinates(points[i]) << " precision " << precision;

            // Reading either text back gives the south-west corner of its square.
            unsigned int zone;
            double easting, northing;
            std::string error;
            // Zone 0 is not a valid default, so success shows that the zone came from the text.
            // The assertion ends the test on failure, before the unset outputs are read.
            ASSERT_TRUE(CoordConverter::convertMgrsToUtm(0, 'C', mgrs[i], zone, easting, northing, error))
                << mgrs[i] << ": " << error;
            EXPECT_EQ(zone, ref.zone) << mgrs[i];
            // Digits are truncated, not rounded: with step 100 an easting of 276979.9264 reads
            // back as 276900.
            EXPECT_NEAR(easting, std::floor(ref.easting / step) * step, 1e-6) << mgrs[i];
            EXPECT_NEAR(northing, std::floor(ref.northing / step) * step, 1e-6) << mgrs[i];
        }
    }
}

TEST(Mgrs, WritingRules)
{
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(500000, 0, 31, 'N', 5), "31NEA0000000000");
    // Precision 0 still writes one digit per coordinate; a text without digits, such as "31NEA",
    // does not parse. Above 5 the result is an empty text.
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(500000, 0, 31, 'N', 0), "31NEA00");
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(500000, 0, 31, 'N', 6), "");
    // Within its 100 km square the easting is 12345.9 and the northing 34567.9; two digits keep 12
    // and 34, with no rounding up to 35.
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(512345.9, 34567.9, 31, 'N', 2), "31NEA1234");
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(276979.9264, 6658157.2024, 32, 'N', 5), "32VKM7697958157");
    // Below the lowest band of the hemisphere: 'I'.
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(500000, -100, 31, 'N', 1)[2], 'I');
    // 9000 km south of the equator, beyond the lowest band, which ends at 80° S.
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(500000, 1000000, 31, 's', 1)[2], 'I');
    // Out-of-range input stays inside the alphabet.
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(-5e6, std::nan(""), 31, 'N', 1).substr(3, 2), "AA");
    // Indices 3 and 4 are the column and row letters. Zone 3 uses columns S to Z, so a huge
    // easting stops at Z, just as the negative one above stops at A.
    EXPECT_EQ(CoordConverter::convertUtmToMgrs(1e30, 1e30, 3, 'N', 1).substr(3, 1), "Z");
}

TEST(Mgrs, ParsingRulesAndErrors)
{
    struct Case
    {
        unsigned int defaultZone;
        char defaultBand;
        const char* text;
        // When false, only the error text is compared, and the zeros in the three number fields
        // are placeholders.
        bool ok;
        unsigned int zone;
        double easting, northing;
        std::string error;
    };
    // The messages are compared in full, spaces included; this one is followed by the text as it
    // was given.
    const std::string syntax = "Internal error when parsing input.  Check input syntax: ";
    const std::string letters = "The intra-zone grid designations must be letters.";
    const std::string digits = "All characters following the zone designations must be digits.";
    const std::string prefix = "The string must begin with 2 digits followed by a letter.";
    const std::string length = "The MGRS string must be no longer that 12 digits.";
    // The length decides how a text is read: two letters and digit pairs are even, a zone prefix
    // adds three characters and makes it odd. So "31NEA1234" brings its own zone and "EA1234"
    // takes the defaults, while an empty text fails at the letters and "E" at the prefix. Texts
    // over 15 characters get the length message whatever they contain. In the last case the byte
    // 0xe9 is negative where char is signed. Its literal is split because the hex escape would
    // otherwise swallow the E and A after it.
    const Case cases[] = {
        {0, 'C', "31NEA0000000000", true, 31, 500000, 0, ""},
        {0, 'C', "31nea0000000000", true, 31, 500000, 0, ""},
        {0, 'C', "31NEA1234", true, 31, 512000, 34000, ""},
        {31, 'N', "EA1234", true, 31, 512000, 34000, ""},
        {32, 'v', "km7697958157", true, 32, 276979, 6658157, ""},
        {0, 'C', "33XUV1054897699", true, 33, 310548, 7997699, ""}, // band X next to 72° N
        {0, 'C', "31NEA12345", false, 0, 0, 0, letters},            // even length: no zone prefix
        {0, 'C', "31NEA123456789012", false, 0, 0, 0, length},
        {0, 'C', "ABCDEFGHIJKLMNOP", false, 0, 0, 0, length},
        {0, 'C', "3XNEA1234", false, 0, 0, 0, prefix},
        {0, 'C', "311EA1234", false, 0, 0, 0, prefix},
        {0, 'C', "00NEA1234", false, 0, 0, 0, prefix},
        {0, 'C', "61NEA1234", false, 0, 0, 0, prefix},
        {0, 'C', "31IEA1234", false, 0, 0, 0, prefix},
        {0, 'C', "31N1A1234", false, 0, 0, 0, letters},
        {0, 'C', "32NAA1234", false, 0, 0, 0, letters}, // column A is not one of zone 32's
        {0, 'C', "31NEW1234", false, 0, 0, 0, letters}, // rows run from A to V
        {0, 'C', "31NEI1234", false, 0, 0, 0, letters},
        {0, 'C', "31NEA12x4", false, 0, 0, 0, digits},
        {0, 'C', "31NEA12 4", false, 0, 0, 0, digits},
        {0, 'C', "31NEA", false, 0, 0, 0, syntax + "31NEA"},
        {31, 'N', "EA", false, 0, 0, 0, syntax + "EA"},
        {31, 'N', "EA123456123456", false, 0, 0, 0, syntax + "EA123456123456"}, // six digits each
        {31, 'N', "", false, 0, 0, 0, letters},
        {31, 'N', "E", false, 0, 0, 0, prefix},
        {0, 'N', "EA1234", false, 0, 0, 0, prefix}, // no zone in the text nor given
        {31, '?', "EA1234", false, 0, 0, 0, prefix},
        {0, 'C',
         "31\xe9"
         "EA1234",
         false, 0, 0, 0, prefix},
    };
    for (const Case& c : cases)
    {
        unsigned int zone = 0;
        double easting = 0, northing = 0;
        // A marker: success must leave the message alone, and failure must replace it.
        std::string error = "untouched";
        const bool ok = CoordConverter::convertMgrsToUtm(c.defaultZone, c.defaultBand, c.text, zone, easting,
                                                         northing, error);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (ok)
        {
            EXPECT_EQ(error, "untouched") << c.text;
            EXPECT_EQ(zone, c.zone) << c.text;
            EXPECT_DOUBLE_EQ(easting, c.easting) << c.text;
            EXPECT_DOUBLE_EQ(northing, c.northing) << c.text;
        }
        else
        {
            EXPECT_EQ(error, c.error) << c.text;
        }
    }
}

TEST(Mgrs, RoundTripInEveryBandOfBothHemispheres)
{
    for (int band = 0; band < 20; ++band)
        for (double offset : {0.01, 4.0, 7.99})
            for (double lon : {-177.2, 2.5, 9.0, 27.8, 100.0})
            {
                // The last band is 12° tall instead of 8°, so its offsets are stretched: 7.99
                // becomes 11.985 and reaches 83.985, still inside the grid.
                const double lat = std::min(-80.0 + 8.0 * band + offset * (band == 19 ? 1.5 : 1.0), 84.0);
                Utm utm;
                CoordConverter::convertGdcToUtm(lat, lon, utm.zone, utm.hemisphere, utm.easting,
                                                utm.northing);
                // Includes precision 0, whose text must parse like the others and name the whole
                // 100 km square.
                for (unsigned int precision = 0; precision <= 5; ++precision)
                {
                    const std::string text = CoordConverter::convertUtmToMgrs(
                        utm.easting, utm.northing, utm.zone, utm.hemisphere, precision);
                    unsigned int zone;
                    double easting, northing;
                    std::string error;
                    // Stops the test on failure, since the checks below would read outputs that
                    // were never set.
                    ASSERT_TRUE(
                        CoordConverter::convertMgrsToUtm(0, 'C', text, zone, easting, northing, error))
                        << text << ": " << error;
                    const double step = std::pow(10.0, 5 - int(precision));
                    EXPECT_EQ(zone, utm.zone) << text;
                    // Together with the next check this places the point inside the square: the
                    // corner read back is at or west of it by less than one step. The two northing
                    // checks do the same towards the south.
                    EXPECT_LE(easting, utm.easting) << text;
                    EXPECT_GT(easting + step, utm.easting) << text;
                    EXPECT_LE(northing, utm.northing) << text;
                    EXPECT_GT(northing + step, utm.northing) << text;
                }
            }
}
