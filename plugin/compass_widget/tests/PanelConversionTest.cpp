// The panel's conversions against GeographicLib's reference programs, and its entry rules.
#include "plugin/compass_widget/tests/CompassFixture.h"
#include "utils/tests/ReferenceTool.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <sstream>

using namespace quorvis;
using namespace quorvis::plugin::compass_widget::test;
using utility::test::fields;
using utility::test::runReferenceTool;

namespace
{

// Half a unit in the eighth significant digit of a box's number, plus the reference's own rounding.
double boxRounding(double value, double referenceRounding)
{
    // For 261878.213 the magnitude is 5, so the first term is 0.5 * 10^-2 = 0.005, half a step of
    // the box's last digit. The lower bound 1e-300 keeps log10 finite when the value is 0.
    const double magnitude = std::floor(std::log10(std::max(std::fabs(value), 1e-300)));
    return 0.5 * std::pow(10.0, magnitude - 7.0) + referenceRounding + 1e-9;
}

// One test position in degrees, with south and west negative; the name only labels failure
// messages.
struct Place
{
    const char* name;
    double latitude;
    double longitude;
};

// Besides ordinary places in several quadrants, the table holds points on either side of the zone
// boundary at 6 degrees east, where 5.9999 belongs to zone 31 and 6.0001 to zone 32. By the
// six-degree rule alone the Norwegian point at 4.5 east would fall in zone 31, but the grid widens
// zone 32 there.
const Place places[] = {
    {"Turin", 45.07, 7.69},
    {"Cape Town", -33.9249, 18.4241},
    {"Tierra del Fuego", -54.8, -68.3},
    {"Hawaii", 19.8968, -155.5828},
    {"just west of a zone edge", 10.0, 5.9999},
    {"just east of a zone edge", -10.0, 6.0001},
    {"near the equator, south", -0.25, 100.5},
    {"Norway's wide zone 32", 60.5, 4.5},
    {"Svalbard zone 33", 78.2, 15.6},
    {"Svalbard zone 35", 79.0, 25.0},
};

std::string placeLine(const Place& place)
{
    std::ostringstream line;
    // The stream's default of six significant digits would turn -155.5828 into -155.583 and send
    // the reference program a different point from the one the boxes get.
    line.precision(10);
    line << place.latitude << " " << place.longitude;
    return line.str();
}

std::string qualifiedName(const Place& place)
{
    return place.name;
}

// Runs each reference program once over the whole table, then enters the places one by one and
// compares the boxes with the output line of the same index.
TEST_F(CompassTest, GeodeticEntryFillsUtmMgrsAndGeocentricBoxesLikeTheReferencePrograms)
{
    std::vector<std::string> points, cartesian;
    for (const Place& place : places)
    {
        points.push_back(placeLine(place));
        // The trailing 0 is the height, matching the "0" put into the elevation box below.
        cartesian.push_back(placeLine(place) + " 0");
    }
    // Three decimals are asked for, which is why the comparisons below allow 0.0005, half of the
    // last digit, as the reference's own rounding.
    const std::vector<std::string> utm = runReferenceTool("GeoConvert -u -p 3", points);
    const std::vector<std::string> mgrs = runReferenceTool("GeoConvert -m", points);
    const std::vector<std::string> gcc = runReferenceTool("CartConvert -p 3", cartesian);
    // The loop pairs places and output lines by index, so a short or failed run has to stop the
    // test here.
    ASSERT_EQ(utm.size(), std::size(places));
    ASSERT_EQ(mgrs.size(), std::size(places));
    ASSERT_EQ(gcc.size(), std::size(places));

    for (size_t i = 0; i < std::size(places); ++i)
    {
        SCOPED_TRACE(qualifiedName(places[i]));
        set("gdcLatitudeTextBox", QString::number(places[i].latitude, 'g', 10));
        set("gdcLongitudeTextBox", QString::number(places[i].longitude, 'g', 10));
        set("gdcElevationTextBox", "0");
        // QLineEdit::setText does not emit editingFinished, so the slot that recalculates the
        // other boxes is called by hand.
        call("on_gdcTextBox_editingFinished");

        const std::vector<std::string> u = fields(utm[i]); // "34s 261878.213 6243244.934"
        ASSERT_EQ(u.size(), 3u);
        const QString zone = QString::fromStdString(u[0]);
        // The reference joins zone and hemisphere as in "34s"; all but the last character is the
        // zone. Comparing integers makes leading zeros irrelevant.
        EXPECT_EQ(text("utmZoneTextBox").toInt(), zone.left(zone.size() - 1).toInt());
        EXPECT_EQ(text("utmBandTextBox"), zone.right(1).toUpper());
        const double easting = std::stod(u[1]), northing = std::stod(u[2]);
        EXPECT_NEAR(number("utmEastingTextBox"), easting, boxRounding(easting, 0.0005));
        EXPECT_NEAR(number("utmNorthingTextBox"), northing, boxRounding(northing, 0.0005));
        // A grid reference is text made of whole metres, so it is compared exactly, without a
        // tolerance.
        EXPECT_EQ(text("mgrsTextBox").toStdString(), mgrs[i]);

        const std::vector<std::string> g = fields(gcc[i]);
        ASSERT_EQ(g.size(), 3u);
        const char* boxes[] = {"gccXTextBox", "gccYTextBox", "gccZTextBox"};
        for (int axis = 0; axis < 3; ++axis)
        {
            const double reference = std::stod(g[axis]);
            EXPECT_NEAR(number(boxes[axis]), reference, boxRounding(reference, 0.0005)) << boxes[axis];
        }
    }
}

// Checks the opposite direction: the reference's UTM and MGRS output goes into the panel and the
// latitude and longitude of the table must come out. The UTM step comes first in each round, and
// its MGRS result is compared before the box is overwritten.
TEST_F(CompassTest, UtmAndMgrsEntriesGiveBackTheGeodeticPosition)
{
    std::vector<std::string> points;
    for (const Place& place : places)
        points.push_back(placeLine(place));
    const std::vector<std::string> utm = runReferenceTool("GeoConvert -u -p 3", points);
    const std::vector<std::string> mgrs = runReferenceTool("GeoConvert -m", points);
    ASSERT_EQ(utm.size(), std::size(places));

    for (size_t i = 0; i < std::size(places); ++i)
    {
        SCOPED_TRACE(qualifiedName(places[i]));
        const std::vector<std::string> u = fields(utm[i]);
        const QString zone = QString::fromStdString(u[0]);
        set("utmZoneTextBox", zone.left(zone.size() - 1));
        set("utmBandTextBox", zone.right(1).toUpper());
        set("utmEastingTextBox", QString::fromStdString(u[1]));
        set("utmNorthingTextBox", QString::fromStdString(u[2]));
        call("recalculateFromUtmChange");
        EXPECT_EQ(label("utmStatus"), "");
        // 1e-8 degrees of latitude is about a millimetre on the ground and covers the
        // three-decimal input. The box's eight digits matter more: for 45.07 they allow 5e-7.
        EXPECT_NEAR(number("gdcLatitudeTextBox"), places[i].latitude, boxRounding(places[i].latitude, 1e-8));
        EXPECT_NEAR(number("gdcLongitudeTextBox"), places[i].longitude,
                    boxRounding(places[i].longitude, 1e-8));
        // No height is entered with the UTM position, and both elevation boxes are expected to
        // read 0.
        EXPECT_EQ(text("gdcElevationTextBox"), "0");
        EXPECT_EQ(text("elevDmsText"), "0");
        EXPECT_EQ(text("mgrsTextBox").toStdString(), mgrs[i]);

        // MGRS keeps whole metres: the position comes back within the metre square's diagonal.
        set("mgrsTextBox", QString::fromStdString(mgrs[i]));
        call("recalculateFromMgrsChange");
        EXPECT_EQ(label("mgrsStatus"), "");
        // A degree of latitude is roughly 111 km, so one metre is about 9e-6 degrees. Meridians
        // converge towards the poles, so the same metre spans more longitude: at 60.5 degrees
        // north the cosine is 0.49 and the value about doubles. The factor 1.5 below lies just
        // above the square's diagonal of 1.41 metres.
        const double metre = 1.0 / 111000.0;
        const double longitudeMetre = metre / std::cos(places[i].latitude * M_PI / 180.0);
        EXPECT_NEAR(number("gdcLatitudeTextBox"), places[i].latitude, 1.5 * metre);
        EXPECT_NEAR(number("gdcLongitudeTextBox"), places[i].longitude, 1.5 * longitudeMetre);
        EXPECT_EQ(text("utmZoneTextBox").toInt(), zone.left(zone.size() - 1).toInt());
    }
}

// Starts from a northern position and then enters southern ones, so a hemisphere carried over from
// the previous calculation would give a wrong latitude.
TEST_F(CompassTest, HemisphereComesFromTheBandLetterOrTheMgrsText)
{
    // A northern position first, so that the last UTM computation is northern.
    set("gdcLatitudeTextBox", "45");
    set("gdcLongitudeTextBox", "7");
    call("on_gdcTextBox_editingFinished");
    ASSERT_EQ(text("utmBandTextBox"), "N");

    const std::vector<std::string> cape = runReferenceTool("GeoConvert -m", {"-33.9249 18.4241"});
    ASSERT_EQ(cape.size(), 1u);
    set("mgrsTextBox", QString::fromStdString(cape[0]));
    call("recalculateFromMgrsChange");
    EXPECT_NEAR(number("gdcLatitudeTextBox"), -33.9249, 1e-4) << "the MGRS band H is southern";
    EXPECT_EQ(text("utmBandTextBox"), "S");

    // Band letters other than N and S are latitude bands: H southern, T northern.
    const std::vector<std::string> utm = runReferenceTool("GeoConvert -u -p 3", {"-33.9249 18.4241"});
    // The zone is typed as "34" below, so only easting and northing are taken from the reference.
    // at() throws if the program returned no line.
    const std::vector<std::string> u = fields(utm.at(0));
    set("utmZoneTextBox", "34");
    set("utmEastingTextBox", QString::fromStdString(u[1]));
    set("utmNorthingTextBox", QString::fromStdString(u[2]));
    set("utmBandTextBox", "H");
    // Southern northings are counted from 10,000,000 at the equator. Cape Town's 6243244.934 is
    // therefore about 3,757 km south of it, and only when the band is read as southern.
    call("recalculateFromUtmChange");
    EXPECT_NEAR(number("gdcLatitudeTextBox"), -33.9249, 1e-6);
    set("utmBandTextBox", "S");
    call("recalculateFromUtmChange");
    // As a latitude band, S would lie north of the equator, so this case fixes which of the two
    // meanings the panel uses.
    EXPECT_NEAR(number("gdcLatitudeTextBox"), -33.9249, 1e-6) << "S is the southern hemisphere letter";
    set("utmBandTextBox", "T");
    call("recalculateFromUtmChange");
    // The unchanged northing now counts from the equator northwards, so the point moves to the
    // other hemisphere. Only the sign is checked.
    EXPECT_GT(number("gdcLatitudeTextBox"), 0.0);
}

// Each case breaks one rule and leaves the other fields valid, so the message shows which check
// fired. The fields are set afresh in every round.
TEST_F(CompassTest, UtmCheckStopsAtTheFirstFault)
{
    set("gdcLatitudeTextBox", "45");
    set("gdcLongitudeTextBox", "7");
    call("on_gdcTextBox_editingFinished");
    // Kept as the box shows it, so that the checks below can tell whether a refused entry touched
    // the position.
    const QString latitude = text("gdcLatitudeTextBox");
    const struct
    {
        const char* zone;
        const char* band;
        const char* northing;
        const char* message;
    } cases[] = {
        {"32", "N", "", "There is a blank field"},
        {"0", "N", "4984896", "Zone needs to from 1 to 60"},
        {"32", "I", "4984896", "UTM Band cannot be an I or an O"},
        {"32", "o", "4984896", "UTM Band cannot be an I or an O"},
    };
    // The last two cases differ in letter and in case: a lower-case o has to be refused just like
    // a capital I.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        set("utmZoneTextBox", c.zone);
        set("utmBandTextBox", c.band);
        set("utmEastingTextBox", "400000");
        set("utmNorthingTextBox", c.northing);
        call("recalculateFromUtmChange");
        EXPECT_EQ(label("utmStatus"), c.message);
        EXPECT_EQ(text("gdcLatitudeTextBox"), latitude) << "nothing else changes";
    }
    set("mgrsTextBox", "not a grid reference");
    call("recalculateFromMgrsChange");
    // Only the presence of a message is required here, not its wording, unlike the UTM cases
    // above.
    EXPECT_FALSE(label("mgrsStatus").isEmpty());
    EXPECT_EQ(text("gdcLatitudeTextBox"), latitude);
}

// Goes from decimal degrees to the split boxes and back. Longitude -0.5 is the hard case, because
// its whole degrees are 0 and the sign survives only in the text "-0".
TEST_F(CompassTest, DegreesMinutesSecondsKeepTheirSignBothWays)
{
    set("gdcLatitudeTextBox", "-33.5");
    set("gdcLongitudeTextBox", "-0.5");
    set("gdcElevationTextBox", "12");
    call("on_gdcTextBox_editingFinished");
    EXPECT_EQ(text("latDegText"), "-33");
    EXPECT_EQ(text("latMinText"), "30");
    EXPECT_EQ(text("latSecText"), "0");
    EXPECT_EQ(text("lonDegText"), "-0") << "a value between -1 and 0 keeps its sign";
    EXPECT_EQ(text("lonMinText"), "30");
    EXPECT_EQ(text("elevDmsText"), "12");

    set("gdcLatitudeTextBox", "");
    set("gdcLongitudeTextBox", "");
    // The decimal boxes were emptied first, so the values found below can only come from the
    // degrees, minutes and seconds boxes.
    call("on_gdcDmsTextBox_editingFinished");
    // Exact equality works because 33 + 30 / 60 and 30 / 60 are both exact in binary.
    EXPECT_EQ(number("gdcLatitudeTextBox"), -33.5);
    EXPECT_EQ(number("gdcLongitudeTextBox"), -0.5);
    EXPECT_EQ(number("gdcElevationTextBox"), 12.0);
}

// Relies on the fixture, which sets the terrain origin to 45 north, 7 east and height 0 before
// each test.
TEST_F(CompassTest, LocalAndGeocentricEntriesAgreeWithTheTerrainOrigin)
{
    set("localXTextBox", "0");
    set("localYTextBox", "0");
    set("localZTextBox", "0");
    call("on_localTextBox_editingFinished");
    EXPECT_NEAR(number("gdcLatitudeTextBox"), 45.0, 1e-6) << "terrain-local 0 is the origin";
    EXPECT_NEAR(number("gdcLongitudeTextBox"), 7.0, 1e-6);
    // Remembered for the origin, so that the last check can show that moving 123 units in local x
    // really changed the geocentric box.
    const QString x = text("gccXTextBox");

    set("localXTextBox", "123");
    call("on_localTextBox_editingFinished");
    set("localXTextBox", "");
    // The local box is empty at this point, so its new value has to be worked out from the
    // geocentric boxes filled by the call before.
    call("on_gccTextBox_editingFinished");
    // Geocentric values here have seven digits before the point, so eight significant digits leave
    // a single decimal and an error of up to 0.05 per axis. The tolerance of 0.5 covers that
    // amply.
    EXPECT_NEAR(number("localXTextBox"), 123.0, 0.5) << "within the geocentric boxes' rounding";
    EXPECT_NE(text("gccXTextBox"), x);
}

TEST_F(CompassTest, BandEntryIsUpperCasedAndTheDmsBoxDecidesThePage)
{
    QLineEdit* band = find("utmBandTextBox");
    band->setText("");
    band->setFocus();
    // A simulated key press without Shift sends a lower-case s through the normal editing path,
    // which setText would bypass.
    QTest::keyClick(band, Qt::Key_S);
    EXPECT_EQ(band->text(), "S");

    auto* pages = find<QStackedWidget>("gdcStackedWidget");
    EXPECT_EQ(pages->currentWidget()->objectName(), "gdcDecimalPage");
    // Toggling the check box in both directions shows that the page follows its state and does not
    // merely switch once.
    find<QCheckBox>("dmsCheckBox")->setChecked(true);
    EXPECT_EQ(pages->currentWidget()->objectName(), "gdcDmsPage");
    find<QCheckBox>("dmsCheckBox")->setChecked(false);
    EXPECT_EQ(pages->currentWidget()->objectName(), "gdcDecimalPage");
}

TEST_F(CompassTest, CommaLocaleStillAcceptsPointDecimals)
{
    // German writes decimals with a comma, so a validator bound to the default locale would not
    // take "1.5" as a finished number.
    QLocale::setDefault(QLocale(QLocale::German));
    QString entry = "1.5";
    int position = 0;
    EXPECT_EQ(find("gdcLatitudeTextBox")->validator()->validate(entry, position), QValidator::Acceptable);
    // The default locale belongs to the whole process, so it is set to C again for the tests that
    // follow. The check above is an EXPECT, which lets execution reach this line even when it
    // fails.
    QLocale::setDefault(QLocale::c());
}

// Walks through one session: following on, one frame, then picking. The steps build on each other,
// since picking must find following switched on to show that it ends it.
TEST_F(CompassTest, FollowingTheCameraDisablesEveryEntryBoxAndPickingEndsIt)
{
    auto* toggle = find<QPushButton>("toggleSyncButton");
    toggle->click();
    ASSERT_TRUE(toggle->isChecked());
    const QList<QLineEdit*> boxes = entryBoxes();
    // The size spin box's inner line edit is not counted. Adding or removing an entry box on the
    // panel means changing this number.
    ASSERT_EQ(boxes.size(), 21);
    for (QLineEdit* box : boxes)
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();

    camera()->setViewMatrixAsLookAt(osg::Vec3d(10, 20, 30), osg::Vec3d(10, 21, 30), osg::Vec3d(0, 0, 1));
    // The boxes take the camera position during a frame update, so the view matrix has to be set
    // before this call. The eye point (10, 20, 30) is what the local boxes must show.
    frames()->frameUpdate();
    EXPECT_EQ(text("localXTextBox"), "10");
    EXPECT_EQ(text("localYTextBox"), "20");
    EXPECT_EQ(text("localZTextBox"), "30");

    auto* pick = find<QPushButton>("pickCoordButton");
    pick->click();
    EXPECT_FALSE(toggle->isChecked()) << "picking turns following off first";
    for (QLineEdit* box : boxes)
        EXPECT_TRUE(box->isEnabled());
    EXPECT_FALSE(pick->isEnabled()) << "the panel waits for a press in the view";
    // The event is built by hand with the right button, to show that picking is not tied to the
    // left one.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    mouse()->handleMousePressEvent(&press, nullptr);
    EXPECT_TRUE(pick->isEnabled()) << "any button picks";
}

TEST_F(CompassTest, ClipboardTextHasFourteenLinesAlsoWhenBoxesAreEmpty)
{
    // Empty boxes must still yield their lines, so that the copied text keeps its layout.
    for (QLineEdit* box : entryBoxes())
        box->clear();
    find<QPushButton>("copyToClipboardButton")->click();
    const QString copied = QApplication::clipboard()->text();
    // Every line ends in a line break, the last one included, so 14 breaks mean 14 lines.
    EXPECT_EQ(copied.count('\n'), 14);
    EXPECT_TRUE(copied.endsWith("    UTM:  \n")) << copied.toStdString();
    EXPECT_TRUE(copied.startsWith(label("orientationLabel") + "\n"));

    set("gdcLatitudeTextBox", "12.5");
    set("gdcLongitudeTextBox", "7");
    set("gdcElevationTextBox", "0");
    call("on_gdcTextBox_editingFinished");
    find<QPushButton>("copyToClipboardButton")->click();
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    // Index 0 holds the orientation, so the latitude comes at 1. The value 12.5 appears both as a
    // decimal number and as 12 degrees 30 minutes.
    EXPECT_EQ(lines[1], "    Latitude (deg): 12.5 (12 30' 0\")");
    EXPECT_EQ(lines[4], "GCC:");
    EXPECT_EQ(lines[8], "Local:");
    // Longitude 7 lies in zone 32, from 6 to 12 degrees east, and latitude 12.5 in band P, from 8
    // to 16 degrees north.
    EXPECT_TRUE(lines[12].startsWith("    MGRS:32P"));
}

} // namespace
