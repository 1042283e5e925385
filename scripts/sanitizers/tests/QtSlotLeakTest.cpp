// The project's leak suppressions hide system leaks only: a leak in our own code that Qt's event loop
// calls is still reported.
#include "scripts/sanitizers/tests/ChildProgram.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using quorvis::sanitizers::test::runSelf;

const char* const leakArgument = "--leak-in-slot";
const char* const cleanArgument = "--clean-slot";

// Runs a slot from the event loop that leaks 4 KB when asked to, then quits.
int runEventLoop(int argc, char** argv, bool leak)
{
    QCoreApplication application(argc, argv);
    QTimer::singleShot(0, &application,
                       [&application, leak]
                       {
                           char* block = new char[4096];
                           std::memset(block, 1, 4096);
                           if (!leak)
                               delete[] block;
                           application.quit();
                       });
    return application.exec();
}

TEST(LeakSuppressions, LeakInsideAQtSlotIsReported)
{
    const auto child = runSelf(leakArgument);
    EXPECT_NE(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("Direct leak of 4096 byte(s) in 1 object(s)"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("QtSlotLeakTest.cpp"), std::string::npos) << child.output;
}

TEST(LeakSuppressions, TheSameSlotWithoutTheLeakIsClean)
{
    const auto child = runSelf(cleanArgument);
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.output.find("LeakSanitizer"), std::string::npos) << child.output;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], leakArgument) == 0 || std::strcmp(argv[1], cleanArgument) == 0))
        return runEventLoop(argc, argv, std::strcmp(argv[1], leakArgument) == 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
