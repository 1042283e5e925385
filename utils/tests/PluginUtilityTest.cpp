// Loading plug-ins by file name, before any Qt application object exists.
#include "utils/PluginUtility.h"
#include "logging/testing/LogCapture.h"
#include "utils/tests/ProbeInterfaces.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>

using namespace quorvis;
using utility::test::ProbePlugin;

namespace
{

// Plug-ins sit in bin/plugins, the test program in bin/tests.
const std::string probe = "../plugins/utils_probe_plugin";
const std::string other = "../plugins/utils_other_plugin";

// Holds the process-wide working directory at another path for one scope. The old path is saved in
// the initialiser, before the constructor body changes it, and the destructor restores it even
// when an ASSERT returns early from the test.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const std::filesystem::path& path) : saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(saved); }

private:
    std::filesystem::path saved;
};

} // namespace

TEST(PluginUtility, ApplicationDirectoryWithoutQtApplicationIsTheExecutablesFolder)
{
    // Ties the result below to the case without a Qt application: a test in the same process that
    // had left one alive would stop here.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(utility::applicationDirectory(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

TEST(PluginUtility, KeepsTheRightInterfacesInOrderAndSkipsTheRest)
{
    logging::testing::LogCapture log({"plugin"});
    // Relative names resolve against the program's folder, not the working directory.
    WorkingDirectory elsewhere("/");
    // Two of the five names give a ProbePlugin: the first, and the last, which spells the same
    // file with its prefix and suffix. The missing file and the plain library fail to load, while
    // the other plug-in loads but fails the cast.
    const std::vector<std::string> names = {probe, "../plugins/missing_plugin", other,
                                            "../utils_test_symbols", "../plugins/libutils_probe_plugin.so"};
    const std::vector<ProbePlugin*> plugins = utility::loadPlugins<ProbePlugin>(names);

    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0], plugins[1]); // one root object per plug-in file
    EXPECT_EQ(plugins[0]->probe(), 7); // still loaded after the loaders are gone

    // A file that fails to load is logged as a warning and a wrong interface as fatal, so the two
    // kinds are checked apart.
    const std::vector<std::string> warnings = log.messages("plugin", logging::LEVEL_WARN);
    const std::vector<std::string> fatals = log.messages("plugin", logging::LEVEL_FATAL);
    ASSERT_EQ(warnings.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this compares the prefix
    // and leaves the loader's own error text open.
    EXPECT_EQ(warnings[0].rfind("Error trying to load ../plugins/missing_plugin: ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("Error trying to load ../utils_test_symbols: ", 0), 0u) << warnings[1];
    EXPECT_EQ(fatals, std::vector<std::string>{"Error trying to cast plugin " + other +
                                               " (plugin is the wrong type)"});

    const auto messages = log.all();
    // Stops the test before the indexing below could read past the end of a shorter list.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, "Attempting to load 5 plugin files.");
    EXPECT_EQ(messages[1].message, "Attempting to load " + probe + " plugin file.");
    EXPECT_EQ(messages[2].message, "Created plugin loader to load " + probe + " plugin file.");
    EXPECT_EQ(messages[3].message, "Successfully loaded " + probe + " plugin file.");
    EXPECT_EQ(messages[3].level, logging::LEVEL_DEBUG);
}

TEST(PluginUtility, AppendingFormKeepsWhatIsThereAndEmptyListsLoadNothing)
{
    logging::testing::LogCapture log({"plugin"});
    // The null entry stands for earlier content. It must stay at index 0, and the rejected plug-in
    // must leave no gap, so the probe lands at index 1.
    std::vector<ProbePlugin*> plugins{nullptr};
    utility::loadPlugins(plugins, {other, probe});
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0], nullptr);
    EXPECT_EQ(plugins[1]->probe(), 7);

    // An absolute name is used as it is.
    const std::string absolute = utility::applicationDirectory() + "/" + probe;
    EXPECT_EQ(utility::loadPlugins<ProbePlugin>({absolute}).size(), 1u);

    log.clear();
    EXPECT_TRUE(utility::loadPlugins<ProbePlugin>({}).empty());
    ASSERT_EQ(log.all().size(), 1u);
    EXPECT_EQ(log.all()[0].message, "Attempting to load 0 plugin files.");
}
