// A fresh application core per test, frames on a fixed timer step, and the test plug-ins' files.
#pragma once

#include "platform/application/Application.h"
#include "platform/application/tests/plugins/TestJournal.h"
#include "platform/timer/Timer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quorvis
{
namespace application
{
namespace test
{

class CoreTest : public ::testing::Test
{
protected:
    static constexpr double step = 0.5;

    void SetUp() override
    {
        timer::Timer::instance()->setFixedStep(step);
        timer::Timer::instance()->reset();
        app = Application::instance();
        journal().clear();
        clearDrops();
    }
    void TearDown() override
    {
        Application::kill();
        timer::Timer::instance()->setFixedStep(0);
        timer::Timer::instance()->reset();
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            app->runHeadlessFrame();
    }
    // A test plug-in's file by its short name ("scene", "mouse", "foreign").
    static std::string pluginFile(const std::string& name)
    {
        const char* bin = std::getenv("QUORVIS_BIN_DIR");
        return std::string(bin ? bin : ".") + "/plugins/libapplication_test_" + name + "_plugin.so";
    }

    Application* app = nullptr;
};

} // namespace test
} // namespace application
} // namespace quorvis
