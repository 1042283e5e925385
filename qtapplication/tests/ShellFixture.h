// One shell for the whole test program (Qt allows one QApplication): a window of 400 x 300 on the test's
// own X display, in a temporary application root without images.
#pragma once

#include "platform/application/Application.h"
#include "qtapplication/QtApplication.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <osgGA/EventQueue>

#include <memory>

namespace quorvis
{
namespace qtapplication
{
namespace test
{

constexpr int viewWidth = 400;
constexpr int viewHeight = 300;

// Set up by the test program's main.
QtApplication& shell();

class ShellTest : public ::testing::Test
{
protected:
    application::Application* core() { return application::Application::instance(); }
    QWidget* viewport() { return shell().getView().viewport(); }
    // Lets Qt deliver what is pending (resizes, paints).
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // What the view pushed into the embedded window's queue since the last call.
    osgGA::EventQueue::Events takeEvents()
    {
        osgGA::EventQueue::Events events;
        core()->getGraphicsWindow()->getEventQueue()->takeEvents(events);
        return events;
    }
};

} // namespace test
} // namespace qtapplication
} // namespace quorvis
