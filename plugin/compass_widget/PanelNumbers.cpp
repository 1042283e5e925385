/*
 * Turns the text of the panel's boxes into numbers and back without depending on the user's
 * locale. Reading goes through one stream helper, which boxNumber and boxInteger share and fromDms
 * builds on. Writing an angle goes through toDms, whose parts dmsText pads into fixed columns;
 * these need a fixed-pitch font to line up.
 */
#include "plugin/compass_widget/PanelNumbers.h"

#include <QFontInfo>

#include <cmath>
#include <locale>
#include <sstream>

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{

namespace
{
template <typename T> T leadingNumber(const QString& text)
{
    std::istringstream in(text.toStdString());
    // The classic locale keeps the point as decimal separator whatever the global locale is. A
    // number out of range for T fails to extract and gives 0 as well.
    in.imbue(std::locale::classic());
    T value = 0;
    return (in >> value) ? value : T(0);
}
} // namespace

double boxNumber(const QString& text)
{
    return leadingNumber<double>(text);
}

long boxInteger(const QString& text)
{
    return leadingNumber<long>(text);
}

QString numberText(double value)
{
    return QString::number(value, 'g', 8);
}

QString Dms::degreesText() const
{
    return (negative && degrees == 0) ? QString("-0") : QString::number(degrees);
}

Dms toDms(double value)
{
    Dms dms;
    dms.degrees = int(value);
    // The fraction is made positive here, as the sign is kept apart: -33.75 gives -33 degrees, 45
    // minutes and 0 seconds.
    const float minutes = float(std::fabs(value - dms.degrees) * 60.0);
    dms.minutes = int(minutes);
    dms.seconds = (minutes - float(dms.minutes)) * 60.0f;
    dms.negative = value < 0.0;
    return dms;
}

double fromDms(const QString& degrees, const QString& minutes, const QString& seconds)
{
    const double value =
        std::fabs(boxNumber(degrees)) + boxNumber(minutes) / 60.0 + boxNumber(seconds) / 3600.0;
    // The sign comes from the text because the number 0 would lose it: "-0", "30", "0" gives -0.5.
    return degrees.trimmed().startsWith('-') ? -value : value;
}

QString fixedField(double value, int width, int decimals)
{
    return QString::number(value, 'f', decimals).rightJustified(width, ' ');
}

QString dmsText(double value)
{
    const Dms dms = toDms(value);
    return QString("%1%2%3'%4")
               .arg(dms.degreesText(), 4)
               .arg(QChar(186))
               .arg(dms.minutes, 2)
               .arg(fixedField(dms.seconds, 5, 2)) +
           QChar('"');
}

QFont fixedPitchFont()
{
    QFont font("monospace");
    // QFontInfo describes the font actually matched, so a missing "monospace" family shows up here
    // as a proportional substitute.
    if (QFontInfo(font).fixedPitch())
        return font;
    font.setStyleHint(QFont::Monospace);
    if (QFontInfo(font).fixedPitch())
        return font;
    font.setStyleHint(QFont::TypeWriter);
    if (QFontInfo(font).fixedPitch())
        return font;
    font.setFamily("courier");
    return font;
}

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
