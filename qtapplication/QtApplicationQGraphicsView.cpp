/*
 * Passes the window's input on to the controller, which is stored as a raw pointer, so it must
 * outlive the view. The base class runs first, so the event reaches the controller with the
 * accepted flag as the scene left it. Drops go straight to the controller.
 */
#include "qtapplication/QtApplicationQGraphicsView.h"
#include "qtapplication/QtApplicationController.h"

#include <QDragEnterEvent>

namespace quorvis
{
namespace qtapplication
{

QtApplicationQGraphicsView::QtApplicationQGraphicsView(QtApplicationController* controller)
    : controller(controller)
{
    setWindowTitle(tr("Palvex Testbed"));
    // Qt sends no drag or drop events to a widget that doesn't accept drops, so dropEvent depends
    // on this.
    setAcceptDrops(true);
    // Without tracking, Qt reports moves only while a button is held, and the controller would
    // miss plain cursor motion.
    setMouseTracking(true);
}

void QtApplicationQGraphicsView::mousePressEvent(QMouseEvent* event)
{
    QGraphicsView::mousePressEvent(event);
    controller->mousePressEvent(event);
}

void QtApplicationQGraphicsView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    controller->mouseReleaseEvent(event);
}

void QtApplicationQGraphicsView::mouseMoveEvent(QMouseEvent* event)
{
    QGraphicsView::mouseMoveEvent(event);
    controller->mouseMoveEvent(event);
}

void QtApplicationQGraphicsView::wheelEvent(QWheelEvent* event)
{
    QGraphicsView::wheelEvent(event);
    controller->wheelEvent(event);
}

void QtApplicationQGraphicsView::keyPressEvent(QKeyEvent* event)
{
    QGraphicsView::keyPressEvent(event);
    controller->keyPressEvent(event);
}

void QtApplicationQGraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    QGraphicsView::keyReleaseEvent(event);
    controller->keyReleaseEvent(event);
}

void QtApplicationQGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    controller->resizeEvent(event);
}

void QtApplicationQGraphicsView::dragEnterEvent(QDragEnterEvent* event)
{
    event->acceptProposedAction();
}

void QtApplicationQGraphicsView::dropEvent(QDropEvent* event)
{
    controller->dropEvent(event);
}

} // namespace qtapplication
} // namespace quorvis
