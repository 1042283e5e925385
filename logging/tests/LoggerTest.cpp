// Message prefix, category creation, listeners, property and file configuration of the facade.
#include "logging/Logger.h"
#include "logging/tests/RecordingListener.h"

#include <gtest/gtest.h>
#include <log4cpp/Category.hh>
#include <log4cpp/PassThroughLayout.hh>
#include <log4cpp/StringQueueAppender.hh>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace quorvis::logging;

namespace
{

// A category of its own whose messages go only to a queue the test can read.
struct CapturedCategory
{
    explicit CapturedCategory(const std::string& name)
        : category(Logger::instance()->getCategory(name, false)),
          appender(new log4cpp::StringQueueAppender(name))
    {
        appender->setLayout(new log4cpp::PassThroughLayout());
        category->addAppender(appender); // the category owns it
    }
    ~CapturedCategory() { category->removeAllAppenders(); }

    std::vector<std::string> drain()
    {
        std::vector<std::string> lines;
        for (auto& queue = appender->getQueue(); !queue.empty(); queue.pop())
            lines.push_back(queue.front());
        return lines;
    }

    log4cpp::Category* category;
    log4cpp::StringQueueAppender* appender;
};

struct ListenerScope
{
    explicit ListenerScope(LogListener* listener) : listener(listener)
    {
        Logger::instance()->addLogListener(listener);
    }
    ~ListenerScope() { Logger::instance()->removeLogListener(listener); }
    LogListener* listener;
};

std::string temporaryPath(const std::string& name)
{
    return testing::TempDir() + "quorvis-logger-" + name;
}

} // namespace

TEST(Logger, RefreshBeforeAnyPropertyFileDoesNothing)
{
    // First in this program, so no property file has been set yet.
    RecordingListener listener;
    ListenerScope scope(&listener);
    Logger::instance()->refreshProperties();
    EXPECT_EQ(listener.reconfigurations, 0);
    EXPECT_TRUE(listener.logs.empty());
}

TEST(Logger, MessageIsPrefixedWithBaseNameAndLineWhileListenersGetTheBareText)
{
    struct Case
    {
        const char* path;
        int line;
        const char* expected;
    };
    const Case cases[] = {
        {"src/parser/Reader.cpp", 95, "Reader.cpp:95 - x"},
        {"main.cpp", 7, "main.cpp:7 - x"},
        {"a\\b/c.cpp", 3, "c.cpp:3 - x"},
        {"a/b\\c.cpp", 4, "c.cpp:4 - x"},
        {"C:\\work\\d.cpp", 0, "d.cpp:0 - x"},
        {"dir/", 12, ":12 - x"},
    };
    CapturedCategory captured("test.prefix");
    RecordingListener listener;
    ListenerScope scope(&listener);
    for (const Case& c : cases)
    {
        Logger::instance()->log(captured.category, LEVEL_ERROR, c.path, c.line, "x");
        EXPECT_EQ(captured.drain(), std::vector<std::string>{c.expected}) << c.path;
        ASSERT_FALSE(listener.logs.empty());
        const RecordingListener::Entry& entry = listener.logs.back();
        EXPECT_EQ(entry.category, "test.prefix");
        EXPECT_EQ(entry.level, LEVEL_ERROR);
        EXPECT_EQ(entry.file, c.path);
        EXPECT_EQ(entry.line, c.line);
        EXPECT_EQ(entry.message, "x");
    }
}

TEST(Logger, NewCategoryPassesWarnAndMoreSevereOnlyWhateverTheRoot)
{
    log4cpp::Category& root = log4cpp::Category::getRoot();
    const log4cpp::Priority::Value rootPriority = root.getPriority();
    root.setPriority(LEVEL_DEBUG);

    CapturedCategory captured("test.fresh");
    for (_Level level : {LEVEL_FATAL, LEVEL_CRIT, LEVEL_ERROR, LEVEL_WARN})
        EXPECT_TRUE(Logger::instance()->isEnabled(captured.category, level)) << level;
    for (_Level level : {LEVEL_INFO, LEVEL_DEBUG})
        EXPECT_FALSE(Logger::instance()->isEnabled(captured.category, level)) << level;
    EXPECT_EQ(Logger::instance()->getLevel(captured.category), LEVEL_WARN);

    root.setPriority(rootPriority);
}

TEST(Logger, ExistingCategoryKeepsItsPriorityAndAdditivity)
{
    log4cpp::Category& existing = log4cpp::Category::getInstance("test.existing");
    existing.setPriority(LEVEL_DEBUG);
    existing.setAdditivity(false);

    log4cpp::Category* again = Logger::instance()->getCategory("test.existing", true);
    EXPECT_EQ(again, &existing);
    EXPECT_EQ(again->getPriority(), LEVEL_DEBUG);
    EXPECT_FALSE(again->getAdditivity());
}

TEST(Logger, AskingTheLevelOfAnUnknownNameCreatesNoCategory)
{
    log4cpp::Category::getInstance("test.parent").setPriority(LEVEL_INFO);
    EXPECT_EQ(Logger::instance()->getLevel("test.parent.child"), LEVEL_INFO);
    EXPECT_EQ(log4cpp::Category::exists("test.parent.child"), nullptr);
    // So the category still gets its WARN when a source file asks for it later.
    EXPECT_EQ(Logger::instance()->getLevel(Logger::instance()->getCategory("test.parent.child", true)),
              LEVEL_WARN);
}

TEST(Logger, DisabledMessageReachesNeitherAppendersNorListeners)
{
    CapturedCategory captured("test.disabled");
    RecordingListener listener;
    ListenerScope scope(&listener);
    Logger::instance()->log(captured.category, LEVEL_INFO, "f.cpp", 1, "hidden");
    QUORVIS_LOG(captured.category, LEVEL_DEBUG, "hidden " << 2);
    EXPECT_TRUE(captured.drain().empty());
    EXPECT_TRUE(listener.logs.empty());

    Logger::instance()->setLevel(captured.category, LEVEL_DEBUG);
    QUORVIS_LOG(captured.category, LEVEL_DEBUG, "shown " << 2);
    EXPECT_EQ(captured.drain().size(), 1u);
    ASSERT_EQ(listener.logs.size(), 1u);
    EXPECT_EQ(listener.logs[0].message, "shown 2");
    EXPECT_EQ(listener.logs[0].file, __FILE__);
}

TEST(Logger, ListenerAddedTwiceIsToldOnceAndUnknownRemovalIsHarmless)
{
    CapturedCategory captured("test.twice");
    RecordingListener listener;
    RecordingListener stranger;
    Logger::instance()->addLogListener(&listener);
    Logger::instance()->addLogListener(&listener);
    Logger::instance()->removeLogListener(&stranger);
    Logger::instance()->log(captured.category, LEVEL_WARN, "f.cpp", 1, "once");
    EXPECT_EQ(listener.logs.size(), 1u);
    Logger::instance()->removeLogListener(&listener);
    Logger::instance()->log(captured.category, LEVEL_WARN, "f.cpp", 1, "after removal");
    EXPECT_EQ(listener.logs.size(), 1u);
}

TEST(Logger, PropertyFileConfiguresCategoriesAndTellsListeners)
{
    const std::string path = temporaryPath("good.properties");
    {
        std::ofstream file(path);
        file << "log4cpp.rootCategory=WARN\nlog4cpp.category.test.configured=DEBUG\n";
    }
    log4cpp::Category* configured = Logger::instance()->getCategory("test.configured", true);
    ASSERT_FALSE(Logger::instance()->isEnabled(configured, LEVEL_DEBUG));

    RecordingListener listener;
    ListenerScope scope(&listener);
    Logger::instance()->setPropertyFile(path);
    EXPECT_EQ(listener.reconfigurations, 1);
    EXPECT_TRUE(Logger::instance()->isEnabled(configured, LEVEL_DEBUG));

    Logger::instance()->refreshProperties();
    EXPECT_EQ(listener.reconfigurations, 2);
    std::remove(path.c_str());
}

TEST(Logger, PropertyStreamConfiguresLikeAFile)
{
    log4cpp::Category* streamed = Logger::instance()->getCategory("test.streamed", true);
    RecordingListener listener;
    ListenerScope scope(&listener);
    std::istringstream properties("log4cpp.rootCategory=WARN\nlog4cpp.category.test.streamed=INFO\n");
    Logger::instance()->setPropertyStream(properties);
    EXPECT_EQ(listener.reconfigurations, 1);
    EXPECT_TRUE(Logger::instance()->isEnabled(streamed, LEVEL_INFO));
    EXPECT_FALSE(Logger::instance()->isEnabled(streamed, LEVEL_DEBUG));
}

TEST(Logger, RefusedPropertyFileLogsOneErrorAndKeepsTheNameForTheNextTry)
{
    RecordingListener listener;
    ListenerScope scope(&listener);
    const std::string missing = temporaryPath("does-not-exist.properties");
    Logger::instance()->setPropertyFile(missing);
    EXPECT_EQ(listener.reconfigurations, 0);
    ASSERT_EQ(listener.logsOn("logger", LEVEL_ERROR).size(), 1u);

    Logger::instance()->refreshProperties();
    EXPECT_EQ(listener.logsOn("logger", LEVEL_ERROR).size(), 2u);
    EXPECT_EQ(listener.reconfigurations, 0);

    // Once the file exists under the stored name, a refresh picks it up.
    {
        std::ofstream file(missing);
        file << "log4cpp.rootCategory=WARN\nlog4cpp.category.test.late=DEBUG\n";
    }
    Logger::instance()->refreshProperties();
    EXPECT_EQ(listener.reconfigurations, 1);
    std::remove(missing.c_str());
}

TEST(Logger, OutputFileAppendsToWhatIsThere)
{
    const std::string path = temporaryPath("output.log");
    {
        std::ofstream file(path, std::ios::trunc);
        file << "earlier line\n";
    }
    Logger::instance()->setOutputFile(path);
    log4cpp::Category* category = Logger::instance()->getCategory("test.output", true);
    Logger::instance()->log(category, LEVEL_WARN, "src/parser/Reader.cpp", 95, "written to file");
    // The file appender stays on the root; detach it so later tests do not write here.
    log4cpp::Category::getRoot().removeAppender(log4cpp::Category::getRoot().getAppender("FileAppender"));

    std::ifstream file(path);
    std::string first;
    std::string second;
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_EQ(first, "earlier line");
    EXPECT_NE(second.find("WARN test.output"), std::string::npos) << second;
    EXPECT_NE(second.find("Reader.cpp:95 - written to file"), std::string::npos) << second;
    std::remove(path.c_str());
}
