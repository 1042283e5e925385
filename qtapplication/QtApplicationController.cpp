/*
 * Passes the view's Qt events on to the current shell. Each handler of keys, mouse and wheel asks
 * inputTarget() anew, so a change of focus between two events takes effect at once, while resize
 * and drop test only the pointer. setQtApplication() must have set a shell before events get
 * through; until then they are dropped.
 */
#include "qtapplication/QtApplicationController.h"
#include "qtapplication/QtApplication.h"

namespace quorvis
{
namespace qtapplication
{

QtApplicationController* QtApplicationController::instance()
{
    static QtApplicationController* const controller = new QtApplicationController;
    return controller;
}

QtApplication* QtApplicationController::inputTarget() const
{
    // The null test comes first because areGuiElementsActive() is called on the shell; callers get
    // one null for both reasons to stay silent.
    return application && !application->areGuiElementsActive() ? application : nullptr;
}

void QtApplicationController::keyPressEvent(QKeyEvent* event)
{
    if (QtApplication* shell = inputTarget())
        shell->keyPressEvent(event);
}

void QtApplicationController::keyReleaseEvent(QKeyEvent* event)
{
    if (QtApplication* shell = inputTarget())
        shell->keyReleaseEvent(event);
}

void QtApplicationController::mouseMoveEvent(QMouseEvent* event)
{
    if (QtApplication* shell = inputTarget())
        shell->mouseMoveEvent(event);
}

void QtApplicationController::mousePressEvent(QMouseEvent* event)
{
    if (QtApplication* shell = inputTarget())
        shell->mousePressEvent(event);
}

void QtApplicationController::mouseReleaseEvent(QMouseEvent* event)
{
    if (QtApplication* shell = inputTarget())
        shell->mouseReleaseEvent(event);
}

void QtApplicationController::wheelEvent(QWheelEvent* event)
{
    if (QtApplication* shell = inputTarget())
        shell->wheelEvent(event);
}

void QtApplicationController::resizeEvent(QResizeEvent* event)
{
    if (application)
        application->resizeEvent(event);
}

void QtApplicationController::dropEvent(QDropEvent* event)
{
    if (application)
        application->dropEvent(event);
}

} // namespace qtapplication
} // namespace quorvis
