#include "utils/SharedLibrary.h"
#include "logging/Logger.h"
#include "utils/PosixSharedLibrary.h"

#include <dlfcn.h>

#include <vector>

namespace quorvis
{
namespace utility
{

// Created at load for the logging configuration; nothing writes to it.
QUORVIS_LOG_CATEGORY(sharedLibraryLog, "utils.SharedLibrary");

namespace
{

// The folder of libquorvis_utils itself, where the build puts every library, with a trailing '/'.
std::string ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    const std::string path = info.dli_fname;
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "lib<base>.so" and "<base>.so" in `folder` (empty: the loader's search path).
void addFileNames(std::vector<std::string>& paths, const std::string& folder, const std::string& base)
{
    paths.push_back(folder + "lib" + base + ".so");
    paths.push_back(folder + base + ".so");
}

std::vector<std::string> candidates(const std::string& name)
{
    std::vector<std::string> paths;
    const std::string::size_type slash = name.rfind('/');
    if (slash != std::string::npos)
    {
        addFileNames(paths, name.substr(0, slash + 1), name.substr(slash + 1));
        return paths;
    }
    const std::string folder = ownFolder();
    if (!folder.empty())
    {
        addFileNames(paths, folder, name);
        addFileNames(paths, folder + "plugins/", name);
    }
    addFileNames(paths, std::string(), name);
    return paths;
}

} // namespace

void* PosixSharedLibrary::getSymbol(const std::string& symbolName)
{
    return dlsym(handle, symbolName.c_str());
}

std::unique_ptr<SharedLibrary> SharedLibrary::loadLibrary(const std::string& name)
{
    if (name.empty())
        return nullptr;
    for (const std::string& path : candidates(name))
    {
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL))
            return std::make_unique<PosixSharedLibrary>(handle);
    }
    return nullptr;
}

} // namespace utility
} // namespace quorvis
