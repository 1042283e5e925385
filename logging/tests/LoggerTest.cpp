// Message prefix, category creation, listeners, property and file configuration of the facade.
#include "logging/Logger.h"
#include "logging/testing/LogCapture.h"

#include <gtest/gtest.h>
#include <log4cpp/Category.hh>
#include <log4cpp/PassThroughLayout.hh>
#include <log4cpp/StringQueueAppender.hh>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace quorvis::logging;
using quorvis::logging::testing::LogCapture;

namespace
{

// A category of its own whose messages go only to a queue the test can read.
struct CapturedCategory
{
    // Additivity false keeps the messages from climbing to the root's appenders. The name must be
    // new to the process for that to take effect, since getCategory leaves an existing category's
    // additivity alone.
    explicit CapturedCategory(const std::string& name)
        : category(Logger::instance()->getCategory(name, false)),
          appender(new log4cpp::StringQueueAppender(name))
    {
        // Passes the message through with no timestamp or level, so a test can compare the whole
        // text the facade composed.
        appender->setLayout(new log4cpp::PassThroughLayout());
        category->addAppender(appender); // the category owns it
    }
    // The category outlives this object, so its appender has to go here. log4cpp deletes an owned
    // appender on removal, which leaves the appender pointer unusable afterwards.
    ~CapturedCategory() { category->removeAllAppenders(); }

    // Empties the appender's own queue through the reference, so each call returns just the
    // messages logged since the previous one, oldest first.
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

std::string temporaryPath(const std::string& name)
{
    return ::testing::TempDir() + "quorvis-logger-" + name;
}

// Every test leaves the root category as it found it: its priority and its appenders.
class LoggerTest : public ::testing::Test
{
protected:
    // Property files and single tests change the root's priority, and categories without one of
    // their own inherit it; saving it here keeps tests independent of their order.
    void SetUp() override { rootPriority = log4cpp::Category::getRoot().getPriority(); }
    void TearDown() override
    {
        log4cpp::Category& root = log4cpp::Category::getRoot();
        root.setPriority(rootPriority);
        // Present only after a test called setOutputFile. Left attached, it would go on receiving
        // the messages of later tests that reach the root.
        if (log4cpp::Appender* file = root.getAppender("FileAppender"))
            root.removeAppender(file);
    }

private:
    log4cpp::Priority::Value rootPriority = log4cpp::Priority::NOTSET;
};

} // namespace

TEST_F(LoggerTest, MessageIsPrefixedWithBaseNameAndLineWhileListenersGetTheBareText)
{
    struct Case
    {
        const char* path;
        int line;
        const char* expected;
    };
    // The base name starts after the last separator of either kind: "a\b/c.cpp" is cut at the
    // slash, "a/b\c.cpp" at the backslash. A path without a separator is kept whole, and one that
    // ends in a separator leaves an empty name before the colon.
    const Case cases[] = {
        {"src/parser/Reader.cpp", 95, "Reader.cpp:95 - x"},
        {"main.cpp", 7, "main.cpp:7 - x"},
        {"a\\b/c.cpp", 3, "c.cpp:3 - x"},
        {"a/b\\c.cpp", 4, "c.cpp:4 - x"},
        {"C:\\work\\d.cpp", 0, "d.cpp:0 - x"},
        {"dir/", 12, ":12 - x"},
    };
    CapturedCategory captured("test.prefix");
    // Opens the category to WARN, which the ERROR messages below pass. Declared after captured, it
    // is destroyed first and restores the level while the appender is still attached.
    LogCapture listener({"test.prefix"}, LEVEL_WARN);
    for (const Case& c : cases)
    {
        Logger::instance()->log(captured.category, LEVEL_ERROR, c.path, c.line, "x");
        EXPECT_EQ(captured.drain(), std::vector<std::string>{c.expected}) << c.path;
        ASSERT_FALSE(listener.all().empty());
        // The capture is not cleared between cases, so the entry of the current case is the last
        // one.
        const LogCapture::Entry entry = listener.all().back();
        EXPECT_EQ(entry.category, "test.prefix");
        EXPECT_EQ(entry.level, LEVEL_ERROR);
        // The listener gets the path as it was passed in; cutting it to the base name concerns the
        // appender's text alone.
        EXPECT_EQ(entry.file, c.path);
        EXPECT_EQ(entry.line, c.line);
        EXPECT_EQ(entry.message, "x");
    }
}

TEST_F(LoggerTest, NewCategoryPassesWarnAndMoreSevereOnlyWhateverTheRoot)
{
    // With the root at DEBUG, a category that merely inherited its level would let INFO and DEBUG
    // through, so the checks below show that WARN is its own.
    log4cpp::Category::getRoot().setPriority(LEVEL_DEBUG);

    CapturedCategory captured("test.fresh");
    for (_Level level : {LEVEL_FATAL, LEVEL_CRIT, LEVEL_ERROR, LEVEL_WARN})
        EXPECT_TRUE(Logger::instance()->isEnabled(captured.category, level)) << level;
    for (_Level level : {LEVEL_INFO, LEVEL_DEBUG})
        EXPECT_FALSE(Logger::instance()->isEnabled(captured.category, level)) << level;
    EXPECT_EQ(Logger::instance()->getLevel(captured.category), LEVEL_WARN);
}

TEST_F(LoggerTest, ParentThatLog4cppMadeGetsWarnOnItsFirstRequestAndKeepsItsLevelAfter)
{
    log4cpp::Category::getRoot().setPriority(LEVEL_DEBUG);
    // log4cpp creates the missing ancestors of a dotted name itself, here "test.made", without
    // going through the facade.
    Logger::instance()->getCategory("test.made.child", true);
    // A lookup that creates nothing and does not count as a request to the facade, so the call to
    // getCategory below is still the first one for this name.
    log4cpp::Category* made = log4cpp::Category::exists("test.made");
    ASSERT_NE(made, nullptr); // log4cpp made the parent, with no priority of its own
    ASSERT_EQ(made->getPriority(), log4cpp::Priority::NOTSET);

    log4cpp::Category* parent = Logger::instance()->getCategory("test.made", false);
    EXPECT_EQ(parent, made);
    EXPECT_EQ(Logger::instance()->getLevel(parent), LEVEL_WARN);
    EXPECT_FALSE(Logger::instance()->isEnabled(parent, LEVEL_INFO));
    // The first request also applies the additivity it was given, even though the category object
    // already existed.
    EXPECT_FALSE(parent->getAdditivity());

    // Later requests find it set up and leave it as it is.
    Logger::instance()->setLevel(parent, LEVEL_DEBUG);
    // Puts the category back into the state that earned it WARN on the first request. If the
    // facade judged by priority alone, the next call would set WARN again; NOTSET surviving shows
    // that it remembers the request.
    parent->setPriority(log4cpp::Priority::NOTSET);
    EXPECT_EQ(Logger::instance()->getCategory("test.made", true)->getPriority(), log4cpp::Priority::NOTSET);
}

TEST_F(LoggerTest, ExistingCategoryKeepsItsPriorityAndAdditivity)
{
    // Made directly through log4cpp, so the facade has not seen the name before; its own priority
    // is what protects it from being set to WARN.
    log4cpp::Category& existing = log4cpp::Category::getInstance("test.existing");
    existing.setPriority(LEVEL_DEBUG);
    existing.setAdditivity(false);

    // Asks for the opposite additivity on purpose: the false set above must survive.
    log4cpp::Category* again = Logger::instance()->getCategory("test.existing", true);
    EXPECT_EQ(again, &existing);
    EXPECT_EQ(again->getPriority(), LEVEL_DEBUG);
    EXPECT_FALSE(again->getAdditivity());
}

TEST_F(LoggerTest, AskingTheLevelOfAnUnknownNameCreatesNoCategory)
{
    // The child name has no category yet, so the level reported for it has to come from this
    // nearest existing ancestor.
    log4cpp::Category::getInstance("test.parent").setPriority(LEVEL_INFO);
    EXPECT_EQ(Logger::instance()->getLevel("test.parent.child"), LEVEL_INFO);
    EXPECT_EQ(log4cpp::Category::exists("test.parent.child"), nullptr);
    // So the category still gets its WARN when a source file asks for it later.
    EXPECT_EQ(Logger::instance()->getLevel(Logger::instance()->getCategory("test.parent.child", true)),
              LEVEL_WARN);
}

TEST_F(LoggerTest, DisabledMessageReachesNeitherAppendersNorListeners)
{
    CapturedCategory captured("test.disabled");
    LogCapture listener({"test.disabled"}, LEVEL_WARN);
    // Tries both ways in: log tests the level itself, while the macro tests it first and never
    // composes the text.
    Logger::instance()->log(captured.category, LEVEL_INFO, "f.cpp", 1, "hidden");
    QUORVIS_LOG(captured.category, LEVEL_DEBUG, "hidden " << 2);
    EXPECT_TRUE(captured.drain().empty());
    EXPECT_TRUE(listener.all().empty());

    // Raised after the capture was built; the capture's destructor puts back the level it found,
    // WARN.
    Logger::instance()->setLevel(captured.category, LEVEL_DEBUG);
    QUORVIS_LOG(captured.category, LEVEL_DEBUG, "shown " << 2);
    EXPECT_EQ(captured.drain().size(), 1u);
    ASSERT_EQ(listener.all().size(), 1u);
    EXPECT_EQ(listener.all()[0].message, "shown 2");
    EXPECT_EQ(listener.all()[0].file, __FILE__);
}

TEST_F(LoggerTest, ListenerAddedTwiceIsToldOnceAndUnknownRemovalIsHarmless)
{
    CapturedCategory captured("test.twice");
    LogCapture listener({"test.twice"}, LEVEL_WARN);
    // The capture's constructor has already registered it, so this call must not lead to a second
    // notification.
    Logger::instance()->addLogListener(&listener); // a second time
    Logger::instance()->removeLogListener(nullptr);
    Logger::instance()->log(captured.category, LEVEL_WARN, "f.cpp", 1, "once");
    EXPECT_EQ(listener.all().size(), 1u);
    // The capture's destructor removes it once more, which is again the removal of a listener that
    // is not registered.
    Logger::instance()->removeLogListener(&listener);
    Logger::instance()->log(captured.category, LEVEL_WARN, "f.cpp", 1, "after removal");
    EXPECT_EQ(listener.all().size(), 1u);
}

TEST_F(LoggerTest, PropertyFileConfiguresCategoriesAndTellsListeners)
{
    const std::string path = temporaryPath("good.properties");
    {
        std::ofstream file(path);
        file << "log4cpp.rootCategory=WARN\nlog4cpp.category.test.configured=DEBUG\n";
    }
    log4cpp::Category* configured = Logger::instance()->getCategory("test.configured", true);
    // Confirms the starting level is WARN, so that DEBUG passing later can only come from the
    // file.
    ASSERT_FALSE(Logger::instance()->isEnabled(configured, LEVEL_DEBUG));

    // Reconfigurations are counted whatever categories are chosen; "logger" is the one on which
    // the facade reports a refused file.
    LogCapture listener({"logger"}, LEVEL_WARN);
    Logger::instance()->setPropertyFile(path);
    EXPECT_EQ(listener.reconfigurations(), 1);
    EXPECT_TRUE(Logger::instance()->isEnabled(configured, LEVEL_DEBUG));

    // Reads the file again under the stored name, which is why it is deleted only after this.
    Logger::instance()->refreshProperties();
    EXPECT_EQ(listener.reconfigurations(), 2);
    std::remove(path.c_str());
}

TEST_F(LoggerTest, PropertyStreamConfiguresLikeAFile)
{
    log4cpp::Category* streamed = Logger::instance()->getCategory("test.streamed", true);
    LogCapture listener({"logger"}, LEVEL_WARN);
    std::istringstream properties("log4cpp.rootCategory=WARN\nlog4cpp.category.test.streamed=INFO\n");
    Logger::instance()->setPropertyStream(properties);
    EXPECT_EQ(listener.reconfigurations(), 1);
    EXPECT_TRUE(Logger::instance()->isEnabled(streamed, LEVEL_INFO));
    // INFO passing and DEBUG held back together pin the level to exactly INFO.
    EXPECT_FALSE(Logger::instance()->isEnabled(streamed, LEVEL_DEBUG));
}

TEST_F(LoggerTest, RefusedPropertyFileLogsOneErrorAndKeepsTheNameForTheNextTry)
{
    LogCapture listener({"logger"}, LEVEL_WARN);
    const std::string missing = temporaryPath("does-not-exist.properties");
    // The file does not exist: the facade reports it as one ERROR on "logger" and does not
    // announce a reconfiguration.
    Logger::instance()->setPropertyFile(missing);
    EXPECT_EQ(listener.reconfigurations(), 0);
    ASSERT_EQ(listener.messages("logger", LEVEL_ERROR).size(), 1u);

    Logger::instance()->refreshProperties();
    // The count is cumulative: one error from setPropertyFile and one from the refresh.
    EXPECT_EQ(listener.messages("logger", LEVEL_ERROR).size(), 2u);
    EXPECT_EQ(listener.reconfigurations(), 0);

    // Once the file exists under the stored name, a refresh picks it up.
    {
        // The inner scope closes the stream, so the text is on disk before the refresh reads it.
        std::ofstream file(missing);
        file << "log4cpp.rootCategory=WARN\nlog4cpp.category.test.late=DEBUG\n";
    }
    Logger::instance()->refreshProperties();
    EXPECT_EQ(listener.reconfigurations(), 1);
    std::remove(missing.c_str());
}

TEST_F(LoggerTest, OutputFileAppendsToWhatIsThere)
{
    const std::string path = temporaryPath("output.log");
    {
        // Truncating clears what an earlier run may have left, so the file starts with exactly one
        // line.
        std::ofstream file(path, std::ios::trunc);
        file << "earlier line\n";
    }
    Logger::instance()->setOutputFile(path);
    // Additive, so the message climbs to the root, where the file appender sits.
    log4cpp::Category* category = Logger::instance()->getCategory("test.output", true);
    Logger::instance()->log(category, LEVEL_WARN, "src/parser/Reader.cpp", 95, "written to file");
    // The file appender stays on the root until the fixture detaches it.

    std::ifstream file(path);
    std::string first;
    std::string second;
    std::getline(file, first);
    std::getline(file, second);
    EXPECT_EQ(first, "earlier line");
    // Searches for parts of the line instead of comparing it whole, so the rest of the layout is
    // left open.
    EXPECT_NE(second.find("WARN test.output"), std::string::npos) << second;
    EXPECT_NE(second.find("Reader.cpp:95 - written to file"), std::string::npos) << second;
    std::remove(path.c_str());
}
