// Every program the generator can produce must compile and link with the reference GLSL front end.
#include "sceneutils/GlslSource.h"
#include "sceneutils/ShaderGenerator.h"
#include "sceneutils/tests/ShaderCombinations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <vector>

using namespace quorvis::sceneutils;

namespace
{

// The status is the raw value from pclose, a wait status and not a plain exit code. Zero still
// means that the command ran and exited with 0, the one value the test compares against.
struct Result
{
    int status;
    std::string output;
};

// Runs the command through the shell with stderr merged into stdout, so that diagnostics land in
// the output whichever stream the tool uses. If the pipe can't be opened, the status stays -1 and
// fails the comparison with 0.
Result run(const std::string& command)
{
    Result result{-1, {}};
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 512> buffer;
    // Reading to end of file before pclose keeps the child from blocking on a full pipe. A line
    // longer than 511 characters arrives in several pieces, which the appending joins again.
    while (fgets(buffer.data(), buffer.size(), pipe))
        result.output += buffer.data();
    result.status = pclose(pipe);
    return result;
}

void write(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the validator is started on it.
    std::ofstream(path) << text;
}

} // namespace

TEST(ShaderCompile, EveryCombinationLinksWithGlslang)
{
    ASSERT_EQ(run("command -v glslangValidator").status, 0) << "glslangValidator is not installed";
    const std::filesystem::path dir = std::filesystem::current_path() / "glslang";
    std::filesystem::create_directories(dir);

    // Combinations that give the same key collapse into one entry, since emplace keeps the first
    // state and ignores later ones.
    std::map<std::string, ShaderState> byKey;
    for (const ShaderState& state : test::allShaderCombinations())
        byKey.emplace(makeShaderKey(state), state);
    std::vector<std::string> keys;
    for (const auto& entry : byKey)
        keys.push_back(entry.first);

    // Sized before the threads start, so that workers write to separate elements without a lock
    // and the vector never reallocates under them.
    std::vector<Result> results(keys.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&]
    {
        // The atomic increment hands each index to one worker, so no two threads write the same
        // files or the same result. A worker stops at the first index past the end.
        for (std::size_t i = next++; i < keys.size(); i = next++)
        {
            const ShaderState& state = byKey.at(keys[i]);
            const std::filesystem::path vert = dir / (keys[i] + ".vert"), frag = dir / (keys[i] + ".frag");
            write(vert, composeVertexSource(state));
            write(frag, composeFragmentSource(state));
            results[i] = run("glslangValidator -l '" + vert.string() + "' '" + frag.string() + "'");
        }
    };
    std::vector<std::thread> threads;
    for (unsigned int t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(worker);
    for (std::thread& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        // The front end knows no compatibility extension and only warns about it; anything else is a fault.
        EXPECT_EQ(results[i].status, 0) << keys[i] << "\n" << results[i].output;
        EXPECT_EQ(results[i].output.find("ERROR"), std::string::npos) << keys[i] << "\n" << results[i].output;
    }
}
