// The module built for loading by name exports its factory and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The names of the defined dynamic symbols of a shared object, as nm lists them.
std::vector<std::string> exportedSymbols(const std::string& path)
{
    const std::string command = "nm -D --defined-only '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> names;
    if (!pipe)
        return names;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        output.append(buffer, n);
    EXPECT_EQ(pclose(pipe.release()), 0) << command;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(line.rfind(' ') + 1));
    return names;
}

TEST(DynamicsBulletModule, ExportsOnlyCreateDynamicsWorld)
{
    const char* module = std::getenv("QUORVIS_DYNAMICS_MODULE");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(exportedSymbols(module), std::vector<std::string>{"createDynamicsWorld"});
}

} // namespace
