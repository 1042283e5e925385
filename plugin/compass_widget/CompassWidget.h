// A compass rose image with a red needle turned by a heading.
#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

namespace quorvis
{
namespace plugin
{
namespace compass_widget
{

// The rose ("compass.png" of the image directory) is scaled to fit, centred horizontally at the top; the
// needle, centred on the rose, is turned clockwise by the heading in degrees (0 points up). GUI thread.
class CompassWidget : public QWidget
{
    Q_OBJECT

public:
    // The minimum size is half the image's smaller side each way (0 x 0 without an image).
    explicit CompassWidget(QWidget* parent = nullptr);

    // Degrees; the owner repaints.
    void setHeading(double degrees) { heading = degrees; }
    double getHeading() const { return heading; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // At the painter's origin, tip length `length` pixels.
    void drawNeedle(QPainter& painter, int length) const;

    QImage image;
    double heading = 0.0;
};

} // namespace compass_widget
} // namespace plugin
} // namespace quorvis
