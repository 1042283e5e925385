// A shared library loaded with dlopen.
#pragma once

#include "utils/SharedLibrary.h"

namespace quorvis
{
namespace utility
{

class PosixSharedLibrary : public SharedLibrary
{
public:
    // Takes a handle from dlopen; the library stays loaded after this object is gone.
    explicit PosixSharedLibrary(void* handle) : handle(handle) {}

    void* getSymbol(const std::string& symbolName) override;

private:
    void* handle;
};

} // namespace utility
} // namespace quorvis
