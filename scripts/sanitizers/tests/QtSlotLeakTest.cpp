// The project's leak suppressions hide system leaks only: a leak in our own code that Qt's event loop
// calls is still reported.
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{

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

struct ChildResult
{
    int exitCode;
    std::string output;
};

// Runs this program again with `argument`, in the test's sanitizer environment, capturing both streams.
ChildResult runChild(const char* argument)
{
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + program + "' " + argument + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, "cannot start " + command};
    ChildResult result{0, {}};
    std::array<char, 4096> buffer;
    while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(LeakSuppressions, LeakInsideAQtSlotIsReported)
{
    const ChildResult child = runChild(leakArgument);
    EXPECT_NE(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("Direct leak of 4096 byte(s) in 1 object(s)"), std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("QtSlotLeakTest.cpp"), std::string::npos) << child.output;
}

TEST(LeakSuppressions, TheSameSlotWithoutTheLeakIsClean)
{
    const ChildResult child = runChild(cleanArgument);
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
