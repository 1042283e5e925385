// The 3D view: a graphics view whose events go to the shell through the controller.
#pragma once

#include <QGraphicsView>

namespace quorvis
{
namespace qtapplication
{

class QtApplicationController;

class QtApplicationQGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    // Titled "Palvex Testbed", accepts drops, tracks the mouse without a pressed button.
    explicit QtApplicationQGraphicsView(QtApplicationController* controller);

protected:
    // Each lets the graphics view (and so the scene's proxy widgets) see the event first, then forwards it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Accepts every drag's proposed action.
    void dragEnterEvent(QDragEnterEvent* event) override;
    // Forwarded only: the graphics view's own drop handling is skipped.
    void dropEvent(QDropEvent* event) override;

private:
    QtApplicationController* controller;
};

} // namespace qtapplication
} // namespace quorvis
