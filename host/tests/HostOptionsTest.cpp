// The host's command line: every option, and what is refused.
#include "host/HostOptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvis::host;

namespace
{

bool parse(std::vector<const char*> args, HostOptions& options, std::string& error)
{
    args.insert(args.begin(), "quorvis_host");
    return parseOptions(int(args.size()), args.data(), options, error);
}

TEST(HostOptions, ReadsEveryOption)
{
    HostOptions options;
    std::string error;
    ASSERT_TRUE(parse({"--root", "/tmp/r", "--config", "c.xml", "--frames", "200", "--no-window",
                       "--joystick-script", "j.txt"},
                      options, error))
        << error;
    EXPECT_EQ(options.root, "/tmp/r");
    EXPECT_EQ(options.configFile, "c.xml");
    EXPECT_EQ(options.frames, 200);
    EXPECT_TRUE(options.noWindow);
    EXPECT_EQ(options.joystickScript, "j.txt");

    HostOptions opening;
    ASSERT_TRUE(parse({"--scenario", "dug"}, opening, error)) << error;
    EXPECT_EQ(opening.scenario, "dug");

    HostOptions defaults;
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_EQ(defaults.configFile, "config.xml");
    EXPECT_EQ(defaults.frames, 0);
    EXPECT_FALSE(defaults.noWindow);
}

TEST(HostOptions, RefusesUnknownOptionsMissingValuesAndBadCounts)
{
    const std::vector<std::vector<const char*>> bad = {
        {"--window"},        {"--frames"},     {"--frames", "-1"},
        {"--frames", "12x"}, {"--frames", ""}, {"--frames", "99999999999999999999"},
        {"--root"},          {"--scenario"},   {"--scenario", "dug", "--no-window"}};
    for (const auto& args : bad)
    {
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args.front();
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
