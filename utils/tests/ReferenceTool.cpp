/*
 * Runs an external command over prepared lines and collects what it prints, so that a test can
 * match answers to inputs by index. The input goes through a temporary file, since the pipe is
 * opened only for reading the program's output. A nonzero exit status fails the test, but it is a
 * wrong line count that empties the result.
 */
#include "utils/tests/ReferenceTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quorvis
{
namespace utility
{
namespace test
{

std::vector<std::string> runReferenceTool(const std::string& command, const std::vector<std::string>& input)
{
    const std::string inputFile =
        testing::TempDir() + "quorvis-reference-" + std::to_string(getpid()) + ".txt";
    {
        // The inner scope closes the file, and so flushes it, before the command reads it.
        std::ofstream file(inputFile);
        for (const std::string& line : input)
            file << line << '\n';
    }
    std::vector<std::string> output;
    // Error output is merged in, so a shell's complaint can appear as the first line in the
    // failure message below.
    if (FILE* pipe = popen((command + " < " + inputFile + " 2>&1").c_str(), "r"))
    {
        std::string line;
        for (int c; (c = std::fgetc(pipe)) != EOF;)
        {
            if (c == '\n')
            {
                output.push_back(line);
                line.clear();
            }
            else
            {
                line += static_cast<char>(c);
            }
        }
        const int status = pclose(pipe);
        EXPECT_EQ(status, 0) << command
                             << " failed (install the reference tools with scripts/install-deps.sh)";
    }
    std::remove(inputFile.c_str());
    if (output.size() != input.size())
    {
        ADD_FAILURE() << command << ": " << output.size() << " lines for " << input.size() << " inputs"
                      << (output.empty() ? "" : ", first: " + output.front());
        return {};
    }
    return output;
}

std::vector<std::string> fields(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> result;
    for (std::string field; stream >> field;)
        result.push_back(field);
    return result;
}

} // namespace test
} // namespace utility
} // namespace quorvis
