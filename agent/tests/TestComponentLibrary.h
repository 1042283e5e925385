// Loads the test component library by name, once per process, as a host loads a component library.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace quorvis
{
namespace agent
{
namespace test
{

// True once the library is loaded; it stays loaded, as component libraries do.
inline bool loadTestComponentLibrary()
{
    static void* handle = []
    {
        const char* binDir = std::getenv("QUORVIS_BIN_DIR");
        const std::string path = std::string(binDir ? binDir : ".") + "/libagent_test_components.so";
        void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            ADD_FAILURE() << "cannot load " << path << ": " << dlerror();
        return loaded;
    }();
    return handle != nullptr;
}

} // namespace test
} // namespace agent
} // namespace quorvis
