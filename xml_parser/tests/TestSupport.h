// Fixture files and log capture shared by the XML tests.
#pragma once

#include "logging/Logger.h"
#include "logging/tests/RecordingListener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quorvis
{
namespace xml_parser
{
namespace test
{

// Writes `content` byte for byte into a file of its own below the working directory; answers its path.
inline std::string writeFixture(const std::string& name, const std::string& content)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path folder = std::filesystem::path("fixtures") / info->test_suite_name() / info->name();
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

// Records what the facade passes on while it lives.
class LogCapture
{
public:
    LogCapture() { logging::Logger::instance()->addLogListener(&listener); }
    ~LogCapture() { logging::Logger::instance()->removeLogListener(&listener); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<logging::RecordingListener::Entry> on(logging::_Level level) const
    {
        return listener.logsOn("parser", level);
    }

private:
    logging::RecordingListener listener;
};

} // namespace test
} // namespace xml_parser
} // namespace quorvis
