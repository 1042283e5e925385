// A fresh working directory for one test, removed afterwards; the previous one is restored.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace quorvis
{
namespace sceneutils
{
namespace test
{

class ScratchDirectory
{
public:
    ScratchDirectory() : previous(std::filesystem::current_path())
    {
        std::random_device random;
        dir = std::filesystem::temp_directory_path() / ("sceneutils-" + std::to_string(random()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~ScratchDirectory()
    {
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return dir; }

private:
    std::filesystem::path previous;
    std::filesystem::path dir;
};

} // namespace test
} // namespace sceneutils
} // namespace quorvis
