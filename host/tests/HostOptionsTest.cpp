// The host's command line: every option, and what is refused.
#include "host/HostOptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvis::host;

namespace
{

// Puts a program name in front, because parseOptions starts reading at index 1. The vector is
// taken by value, so the insertion leaves the caller's list alone. It has no closing null pointer,
// as parseOptions goes by the count only.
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

    // Each group starts from fresh options because a parse writes only the fields it is given.
    // They also could not share one command line: recording excludes playback, and a scenario
    // excludes the --no-window used above.
    HostOptions playing;
    ASSERT_TRUE(parse(
        {"--playback", "b.pcap", "--playback-factor", "2", "--dig-switch", "4.5:3", "--dig-switch", "0:0"},
        playing, error))
        << error;
    EXPECT_EQ(playing.playbackFile, "b.pcap");
    EXPECT_FLOAT_EQ(playing.playbackFactor, 2.0f);
    // The later time is given first, which shows that repeated switches stay in command-line
    // order. "0:0" is the lowest time and action accepted.
    const std::vector<std::pair<double, int>> switches{{4.5, 3}, {0.0, 0}};
    EXPECT_EQ(playing.digSwitches, switches);
    HostOptions recording;
    ASSERT_TRUE(parse({"--record", "b.pcap"}, recording, error)) << error;
    EXPECT_EQ(recording.recordFile, "b.pcap");
    HostOptions opening;
    ASSERT_TRUE(parse({"--scenario", "dug"}, opening, error)) << error;
    EXPECT_EQ(opening.scenario, "dug");

    HostOptions defaults;
    // With no arguments the count is 1, the loop never runs and the initialisers of HostOptions
    // remain.
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_EQ(defaults.configFile, "config.xml");
    EXPECT_EQ(defaults.frames, 0);
    EXPECT_FALSE(defaults.noWindow);
    EXPECT_TRUE(defaults.recordFile.empty());
    EXPECT_TRUE(defaults.playbackFile.empty());
    EXPECT_FLOAT_EQ(defaults.playbackFactor, 1.0f);
    EXPECT_TRUE(defaults.digSwitches.empty());
}

TEST(HostOptions, RefusesUnknownOptionsMissingValuesAndBadCounts)
{
    // The rows sit close to the limits: action 4 is one above the highest, and playback factor 0
    // is just outside the open lower bound. "99999999999999999999" has only digits but does not
    // fit a long, "nan" is a number to strtod, and "1:" leaves an empty action. The scenario row
    // and the playback and record row hold options that are valid alone and fail only in the
    // checks after the loop.
    const std::vector<std::vector<const char*>> bad = {{"--window"},
                                                       {"--frames"},
                                                       {"--frames", "-1"},
                                                       {"--frames", "12x"},
                                                       {"--frames", ""},
                                                       {"--frames", "99999999999999999999"},
                                                       {"--root"},
                                                       {"--scenario"},
                                                       {"--scenario", "dug", "--no-window"},
                                                       {"--record"},
                                                       {"--playback", "a", "--record", "b"},
                                                       {"--playback-factor", "0"},
                                                       {"--playback-factor", "-1"},
                                                       {"--playback-factor", "nan"},
                                                       {"--playback-factor", "2x"},
                                                       {"--dig-switch", "3"},
                                                       {"--dig-switch", "1:4"},
                                                       {"--dig-switch", "-1:2"},
                                                       {"--dig-switch", "1:1.5"},
                                                       {"--dig-switch", "x:2"},
                                                       {"--dig-switch", "1:"}};
    for (const auto& args : bad)
    {
        // Options and message are new for each row, so a message left by an earlier row cannot
        // satisfy the check that this refusal explains itself.
        HostOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << args.front();
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
