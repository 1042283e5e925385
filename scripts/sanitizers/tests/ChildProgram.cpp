/*
 * Starts the running executable again through a shell, collects its merged output and then takes
 * its exit status.
 */
#include "scripts/sanitizers/tests/ChildProgram.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace quorvis
{
namespace sanitizers
{
namespace test
{

ChildResult runSelf(const std::string& argument)
{
    // Resolved here, because inside the shell this link would name the shell.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + program + "' " + argument + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, "cannot start " + command};
    ChildResult result{0, {}};
    std::array<char, 4096> buffer;
    // Reads to the end before pclose(), so a full pipe cannot block the child.
    while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
        result.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace test
} // namespace sanitizers
} // namespace quorvis
