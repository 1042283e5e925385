// How the compass panel reads and writes its boxes: numbers, degrees-minutes-seconds and the read-out's
// fixed-width fields, all in the C locale.
#pragma once

#include <QFont>
#include <QString>

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{

// The leading number of a box's text as stream extraction reads it (blanks, sign, digits, point,
// exponent); 0 when the text does not begin with one.
double boxNumber(const QString& text);
long boxInteger(const QString& text);
// At most eight significant digits.
QString numberText(double value);

// A value in degrees split into whole degrees (towards zero), minutes and seconds, the fractions in single
// precision. `negative` keeps the sign of values between -1 and 0, whose degrees are 0.
struct Dms
{
    int degrees = 0;
    int minutes = 0;
    float seconds = 0.0f;
    bool negative = false;
    // "-0" for a negative value with 0 degrees, else the degrees.
    QString degreesText() const;
};
Dms toDms(double value);
// |degrees| + minutes / 60 + seconds / 3600, negative when the degrees text carries a minus sign.
double fromDms(const QString& degrees, const QString& minutes, const QString& seconds);

// `value` in fixed notation with `decimals` decimals, right-aligned with blanks in `width` characters.
QString fixedField(double value, int width, int decimals);
// Degrees, minutes and seconds as the status read-out shows them: degrees in 4 characters, the degree
// character (186), minutes in 2, an apostrophe, seconds with 2 decimals in 5 and a double quote.
QString dmsText(double value);

// A fixed-pitch font: "monospace", else the monospace or typewriter style hint, else "courier".
QFont fixedPitchFont();

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
