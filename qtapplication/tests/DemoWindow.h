// Test support for the shell's real window on the test's own display: Qt's events run until a condition
// holds, xdotool commands, and real clicks on the tool-bar buttons of the shell's main window.
#pragma once

#include "qtapplication/QtApplication.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>
#include <QToolBar>

#include <cstdlib>
#include <functional>
#include <string>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

// Runs Qt's events until the condition holds or the time is up; answers the condition.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return condition();
}

inline void xdotool(const std::string& arguments)
{
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

inline QAction* action(QtApplication& shell, const QString& text)
{
    return shell.getQMainWindow()->findChild<QAction*>(text);
}

inline QDockWidget* dock(QtApplication& shell, const QString& text)
{
    return shell.getQMainWindow()->findChild<QDockWidget*>(text + "dock");
}

// A real press and release of the left button in the middle of the action's tool-bar button; expects the
// action's check state to flip.
inline void click(QtApplication& shell, const QString& text)
{
    QAction* target = action(shell, text);
    ASSERT_NE(target, nullptr) << text.toStdString();
    QWidget* button = nullptr;
    for (QToolBar* toolbar : shell.getQMainWindow()->findChildren<QToolBar*>())
        if (QWidget* widget = toolbar->widgetForAction(target))
            button = widget;
    ASSERT_NE(button, nullptr) << text.toStdString();
    const QPoint centre = button->mapToGlobal(button->rect().center());
    const bool wasChecked = target->isChecked();
    xdotool("mousemove --sync " + std::to_string(centre.x()) + " " + std::to_string(centre.y()) + " click 1");
    EXPECT_TRUE(waitFor([&] { return target->isChecked() != wasChecked; })) << text.toStdString();
    QCoreApplication::processEvents();
}

// Key K on the bare view shows the main window with its tool bars and docks; answers whether it shows.
inline bool showMainWindow(QtApplication& shell)
{
    if (shell.getQMainWindow()->isVisible())
        return true;
    QWidget* view = &shell.getView();
    if (!waitFor([&] { return view->isVisible(); }))
        return false;
    const std::string viewId = std::to_string(view->window()->winId());
    xdotool("windowfocus --sync " + viewId);
    xdotool("key --window " + viewId + " k");
    return waitFor([&] { return shell.getQMainWindow()->isVisible(); });
}

} // namespace test
} // namespace qtapplication
} // namespace quorvis
