// The process-wide way to the one shell, and the gate that keeps view input from it while a GUI element
// has focus.
#pragma once

class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QResizeEvent;
class QWheelEvent;

namespace quorvis
{
namespace qtapplication
{

class QtApplication;
class QtApplicationQGraphicsView;

class QtApplicationController
{
public:
    // Created on the first call and never freed; not thread-safe (the first call is on the main thread).
    static QtApplicationController* instance();

    QtApplication* getQtApplication() const { return application; }
    void setQtApplication(QtApplication* shell) { application = shell; }

protected:
    // Forwarders of the view's events. Keyboard and mouse reach the shell only while no GUI element is
    // active; resize and drop always do. Without a shell nothing happens.
    void keyPressEvent(QKeyEvent* event);
    void keyReleaseEvent(QKeyEvent* event);
    void mouseMoveEvent(QMouseEvent* event);
    void mousePressEvent(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);
    void wheelEvent(QWheelEvent* event);
    void resizeEvent(QResizeEvent* event);
    void dropEvent(QDropEvent* event);

private:
    friend class QtApplicationQGraphicsView;

    // The shell when it takes view input now.
    QtApplication* inputTarget() const;

    QtApplication* application = nullptr;
};

} // namespace qtapplication
} // namespace quorvis
