/*
 * Paints a compass rose with a needle over it. The image is loaded once; each paint scales it to
 * the widget, moves the painter's origin to the middle of the rose and draws the needle there at
 * the last heading set.
 */
#include "plugin/compass_widget/CompassWidget.h"

#include "utils/CoreConfiguration.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{

CompassWidget::CompassWidget(QWidget* parent)
    : QWidget(parent),
      image(QString::fromStdString(utility::CoreConfiguration::getImagePath()) + "compass.png")
{
    const int side = std::min(image.width(), image.height()) / 2;
    setMinimumWidth(side);
    setMinimumHeight(side);
}

void CompassWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QImage scaled = image.scaled(width(), height(), Qt::KeepAspectRatio, Qt::FastTransformation);
    painter.drawImage(width() / 2 - scaled.width() / 2, 0, scaled);
    // The needle's rotation pivots on the origin, so this move has to come before drawNeedle().
    painter.translate(width() / 2, scaled.height() / 2);
    drawNeedle(painter, int(scaled.height() / 2.6));
}

void CompassWidget::drawNeedle(QPainter& painter, int length) const
{
    painter.rotate(heading);
    const QColor red(255, 0, 0, 255);
    painter.setBrush(QBrush(red, Qt::SolidPattern));
    painter.setPen(red);
    // A length of 80 gives 10: the tip lies 80 pixels above the origin, the tail 10 below.
    const int half = length / 8;
    const QPolygon needle({QPoint(half, 0), QPoint(0, half), QPoint(-half, 0), QPoint(0, -length)});
    painter.drawConvexPolygon(needle);
}

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
