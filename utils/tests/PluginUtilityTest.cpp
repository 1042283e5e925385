// Loading plug-ins by file name, before any Qt application object exists.
#include "utils/PluginUtility.h"
#include "logging/LogListener.h"
#include "logging/Logger.h"
#include "utils/tests/ProbeInterfaces.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <mutex>

using namespace quorvis;
using utility::test::ProbePlugin;

namespace
{

struct Message
{
    logging::_Level level;
    std::string text;
};

// Records the messages of the "plugin" category at DEBUG and above while it lives.
class PluginLog : public logging::LogListener
{
public:
    PluginLog()
    {
        logging::Logger* logger = logging::Logger::instance();
        logger->setLevel(logger->getCategory("plugin", true), logging::LEVEL_DEBUG);
        logger->addLogListener(this);
    }
    ~PluginLog() { logging::Logger::instance()->removeLogListener(this); }

    void onLog(const std::string& category, logging::_Level level, const std::string&, int,
               const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (category == "plugin")
            messages.push_back({level, message});
    }
    void onReconfigure() override {}

    std::vector<Message> messages;
    std::mutex mutex;
};

// Plug-ins sit in bin/plugins, the test program in bin/tests.
const std::string probe = "../plugins/utils_probe_plugin";
const std::string other = "../plugins/utils_other_plugin";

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
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(utility::applicationDirectory(),
              std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

TEST(PluginUtility, KeepsTheRightInterfacesInOrderAndSkipsTheRest)
{
    PluginLog log;
    // Relative names resolve against the program's folder, not the working directory.
    WorkingDirectory elsewhere("/");
    const std::vector<std::string> names = {probe, "../plugins/missing_plugin", other,
                                            "../utils_test_symbols", "../plugins/libutils_probe_plugin.so"};
    const std::vector<ProbePlugin*> plugins = utility::loadPlugins<ProbePlugin>(names);

    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0], plugins[1]); // one root object per plug-in file
    EXPECT_EQ(plugins[0]->probe(), 7); // still loaded after the loaders are gone

    std::vector<std::string> warnings;
    std::vector<std::string> fatals;
    for (const Message& m : log.messages)
    {
        if (m.level == logging::LEVEL_WARN)
            warnings.push_back(m.text);
        if (m.level == logging::LEVEL_FATAL)
            fatals.push_back(m.text);
    }
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].rfind("Error trying to load ../plugins/missing_plugin: ", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[1].rfind("Error trying to load ../utils_test_symbols: ", 0), 0u) << warnings[1];
    EXPECT_EQ(fatals, std::vector<std::string>{"Error trying to cast plugin " + other +
                                               " (plugin is the wrong type)"});

    ASSERT_GE(log.messages.size(), 4u);
    EXPECT_EQ(log.messages[0].text, "Attempting to load 5 plugin files.");
    EXPECT_EQ(log.messages[1].text, "Attempting to load " + probe + " plugin file.");
    EXPECT_EQ(log.messages[2].text, "Created plugin loader to load " + probe + " plugin file.");
    EXPECT_EQ(log.messages[3].text, "Successfully loaded " + probe + " plugin file.");
    EXPECT_EQ(log.messages[3].level, logging::LEVEL_DEBUG);
}

TEST(PluginUtility, AppendingFormKeepsWhatIsThereAndEmptyListsLoadNothing)
{
    PluginLog log;
    std::vector<ProbePlugin*> plugins{nullptr};
    utility::loadPlugins(plugins, {other, probe});
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0], nullptr);
    EXPECT_EQ(plugins[1]->probe(), 7);

    // An absolute name is used as it is.
    const std::string absolute = utility::applicationDirectory() + "/" + probe;
    EXPECT_EQ(utility::loadPlugins<ProbePlugin>({absolute}).size(), 1u);

    log.messages.clear();
    EXPECT_TRUE(utility::loadPlugins<ProbePlugin>({}).empty());
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, "Attempting to load 0 plugin files.");
}
