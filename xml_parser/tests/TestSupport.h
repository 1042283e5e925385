// Fixture files shared by the XML tests.
#pragma once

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

} // namespace test
} // namespace xml_parser
} // namespace quorvis
